/*
 * Acts as a minimal LDAP server that answers a search with entries_ padded entries, whatever limit
 * the client asked for. One thread serves one client at a time: ReadMessage extracts the id and
 * operation tag of a message, and Serve replies with messages nested from Tlv calls. Anything that
 * arrives during an answer cuts it short, which is why ReadMessage must leave later bytes in the
 * socket. Stop sets stop_, which the polling loops check, and then joins the thread.
 */
#include "ldap_flood.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "process.h"

namespace host {
namespace peers {

namespace {

// BER with definite lengths, as LDAP uses it.
std::string Tlv(unsigned char tag, const std::string& content) {
    std::string out(1, (char)tag);
    size_t n = content.size();
    // Lengths below 128 take one byte. Longer ones start with 0x80 plus the number of length
    // bytes, high byte first: 300 becomes 82 01 2c.
    if (n < 0x80) {
        out += (char)n;
    } else {
        std::string len;
        for (; n; n >>= 8) len.insert(len.begin(), (char)(n & 0xff));
        out += (char)(0x80 | len.size());
        out += len;
    }
    return out + content;
}

std::string Integer(int v) {
    std::string bytes;
    do {
        bytes.insert(bytes.begin(), (char)(v & 0xff));
        v >>= 8;
    } while (v);
    // BER integers are signed, so a leading zero keeps a set top bit from meaning a negative
    // number: 200 is written as 00 c8. The loop above ends when v reaches 0, so v must not be
    // negative.
    if ((unsigned char)bytes[0] & 0x80) bytes.insert(bytes.begin(), '\0');
    return Tlv(0x02, bytes);
}

std::string Message(int id, const std::string& op) { return Tlv(0x30, Integer(id) + op); }

std::string Result(unsigned char tag) {
    // A success result: code 0, an empty matched DN and an empty message. The tag makes it a bind
    // response (0x61) or the end of a search (0x65).
    return Tlv(tag, Tlv(0x0a, std::string(1, '\0')) + Tlv(0x04, "") + Tlv(0x04, ""));
}

std::string Attribute(const std::string& type, const std::string& value) {
    return Tlv(0x30, Tlv(0x04, type) + Tlv(0x31, Tlv(0x04, value)));
}

// One whole message from the socket: its tag (the operation's) and id; false at the end.
bool ReadMessage(int fd, int& id, int& op, const std::atomic<bool>& stop) {
    std::string buf;
    auto need = [&](size_t n) {
        while (buf.size() < n) {
            if (stop) return false;
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char c[4096];
            // Asks for no more than the missing bytes. buf is local, so anything read beyond this
            // message would be lost, and Serve's poll could not see it.
            ssize_t got = recv(fd, c, std::min(sizeof c, n - buf.size()), 0);
            if (got <= 0) return false;
            buf.append(c, (size_t)got);
        }
        return true;
    };
    if (!need(2)) return false;
    size_t len = (unsigned char)buf[1], head = 2;
    if (len & 0x80) {
        size_t k = len & 0x7f;
        // Zero length bytes would mean the indefinite form, which is refused along with more than
        // 3. For 82 01 2c, k is 2, len becomes 300 and head 4.
        if (k == 0 || k > 3 || !need(2 + k)) return false;
        len = 0;
        for (size_t i = 0; i < k; ++i) len = len << 8 | (unsigned char)buf[2 + i];
        head = 2 + k;
    }
    if (!need(head + len)) return false;
    // SEQUENCE { INTEGER id, op ... }
    const std::string body = buf.substr(head);
    if (body.size() < 3 || body[0] != 0x02) return false;
    size_t idLen = (unsigned char)body[1];
    // Besides the id, one more byte has to be there for the operation's tag.
    if (idLen < 1 || idLen > 4 || body.size() < 2 + idLen + 1) return false;
    id = 0;
    for (size_t i = 0; i < idLen; ++i) id = id << 8 | (unsigned char)body[2 + i];
    op = (unsigned char)body[2 + idLen];
    return true;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += (size_t)n;
    }
    return true;
}

}  // namespace

bool LdapFlood::Start() {
    listen_ = ListenLoopback(4, port_);
    if (listen_ < 0) return false;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void LdapFlood::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
}

void LdapFlood::Run() {
    while (!stop_) {
        pollfd p = {listen_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        Serve(fd);
        close(fd);
        ++served_;
    }
}

void LdapFlood::Serve(int fd) {
    const std::string padding(padding_, 'p');
    int id = 0, op = 0;
    while (!stop_ && ReadMessage(fd, id, op, stop_)) {
        if (op == 0x60) {  // bind
            // Each bind succeeds, whatever name and password it carries.
            if (!SendAll(fd, Message(id, Result(0x61)))) return;
        } else if (op == 0x63) {  // search: every entry, whatever limit it named
            const int search = id;
            for (int i = 0; i < entries_ && !stop_; ++i) {
                // An abandon or an unbind waiting in the socket ends the answer.
                pollfd p = {fd, POLLIN, 0};
                // The waiting message is not read here; the outer loop's ReadMessage takes it
                // next. A client that closed its end also makes the socket readable.
                if (poll(&p, 1, 0) > 0) break;
                std::string n = std::to_string(i);
                std::string entry = Tlv(
                    0x64, Tlv(0x04, "uid=u" + n + ",dc=example,dc=com") +
                              Tlv(0x30, Attribute("cn", "Person " + n) + Attribute("telephoneNumber", "500") +
                                            Attribute("description", padding)));
                if (!SendAll(fd, Message(search, entry))) return;
                ++sent_;
            }
            // The closing result is sent only when nothing is waiting, so an answer cut short by
            // an abandon ends without one. The abandon itself matches no branch and gets no reply,
            // as LDAP defines none.
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 && !SendAll(fd, Message(search, Result(0x65)))) return;
        } else if (op == 0x42) {  // unbind
            return;
        }
    }
}

}  // namespace peers
}  // namespace host
