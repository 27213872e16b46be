# A loopback XSI-Actions server for tests, plain or over TLS (--tls CERT KEY).
# Prints its port on the first line, then serves until it is terminated.
#
# Written from the published request and answer forms, independently of the
# phone's client: its own namespace constant, its own URL decoding
# (urllib.parse) and its own body checks, so a wrong request fails here.
#
# The test scripts it by POSTing JSON to /control (answered with JSON):
#   {"op": "user", "user": U, "password": P}
#   {"op": "call", "user": U, "callId": ID, "userDN": TEXT}
#   {"op": "parked", "user": U, "address": EXT, "callId": ID, "userDN": TEXT}
#   {"op": "state", "user": U}                      -> {"calls": [...], "parked": {...}}
#   {"op": "answer", "method": M, "match": TEXT, "status": N, "body": TEXT,
#    "repeat": N, "times": N}                       raw scripted answer
#   {"op": "hold", "match": TEXT}, {"op": "release"}, {"op": "held"} -> {"held": N}
#   {"op": "requests"} -> {"requests": [...]}, {"op": "clear"}
#   {"op": "field", "index": I, "field": F} -> the field as plain text, F one of
#    method, rawPath, path, below, rawQuery, query.NAME, header.NAME, body,
#    status, reason, user (I < 0 counts from the end); {"op": "count"} -> text
# With --tls the XSI routes take TLS only; /control is also served in the
# clear on the same port (a connection is TLS when its first byte opens a
# handshake), so the test's handle needs no TLS client.
# "match" is a substring of the decoded path below the user ("calls/c1/Park").
# The service and Anywhere routes and their control ops: xsi_services.py.
# The directory routes and their commands are in xsi_directory.py.
import base64
import json
import re
import socket
import ssl
import sys
import threading
import urllib.parse
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import xsi_services
import xsi_directory  # the directory routes and their control commands
import xsi_personal  # the Personal directory changed by the phone

XSI_NS = "http://schema.broadsoft.com/xsi"
XSI_INSTANCE_NS = "http://www.w3.org/2001/XMLSchema-instance"
PREFIX = "/com.broadsoft.xsi-actions/v2.0/user/"

# Request bodies by root: the children in their order and the kind of each
# ("text", "empty", "bool": "true"/"false", "nil": text or xs:nil="true").
BODIES = {
    "CallStartInfo": [("callid", "text"), ("externalTrackingId", "empty")],
}

ERROR_INFO = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<ErrorInfo xmlns="http://schema.broadsoft.com/xsi">'
              '<summary>{summary}</summary><summaryEnglish>{summary}</summaryEnglish>'
              '<errorCode>{code}</errorCode></ErrorInfo>\n')
CALLS_SUMMARY = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                 '<Calls xmlns="http://schema.broadsoft.com/xsi">{calls}</Calls>\n')
CALL_ENTRY = '<call><callId>{callId}</callId><extTrackingId>{track}</extTrackingId></call>'
CALL_DETAIL = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<Calls xmlns="http://schema.broadsoft.com/xsi"><callId>{callId}</callId>'
               '<extTrackingId>{track}</extTrackingId><personality>Originator</personality>'
               '<state>Active</state><remoteParty><userDN>{userDN}</userDN></remoteParty></Calls>\n')

lock = threading.Lock()
users = {}       # user -> {"password", "calls": [{"callId", "userDN"}], "parked": {ext: call}}
answers = []     # scripted answers, first match wins
holds = []       # substrings whose answers wait for a release
released = threading.Event()
held_count = [0]
requests = []


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def local(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def check_declaration(body, content_type):
    """The reason a body's XML declaration is refused, or None."""
    m = re.match(rb'<\?xml\s+version="1\.0"\s+encoding="([^"]+)"\s*\?>', body)
    if not m:
        return "no XML declaration with version and encoding"
    charset = re.search(r"charset=([^;\s]+)", content_type or "")
    if not charset or charset.group(1).lower() != m.group(1).decode("ascii", "replace").lower():
        return "declaration encoding %s differs from Content-Type %r" % (m.group(1), content_type)
    return None


def check_body(body, content_type):
    """The reason a request body is refused, or None."""
    reason = check_declaration(body, content_type)
    if reason:
        return reason
    try:
        root = ET.fromstring(body)
    except ET.ParseError as e:
        return "not well-formed: %s" % e
    if not root.tag.startswith("{" + XSI_NS + "}"):
        return "root %s outside the XSI namespace" % root.tag
    form = BODIES.get(local(root.tag))
    if form is None:
        return "unknown root %s" % local(root.tag)
    children = list(root)
    names = [local(c.tag) for c in children]
    if names != [n for n, _ in form]:
        return "children %s, expected %s" % (names, [n for n, _ in form])
    for child, (name, kind) in zip(children, form):
        if not child.tag.startswith("{" + XSI_NS + "}"):
            return "%s outside the XSI namespace" % name
        text = child.text or ""
        nil = child.get("{%s}nil" % XSI_INSTANCE_NS)
        if kind == "empty" and (text.strip() or len(child)):
            return "%s not empty" % name
        if kind == "text" and not text:
            return "%s empty" % name
        if kind == "bool" and text not in ("true", "false"):
            return "%s not true/false: %r" % (name, text)
        if kind == "nil" and nil is not None and (nil != "true" or text):
            return "%s with a wrong nil form" % name
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))

    def send(self, status, body, content_type="application/xml; charset=UTF-8"):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        if status == 401:
            self.send_header("WWW-Authenticate", 'Basic realm="BroadWorks"')
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def error(self, status, summary, record):
        record["status"] = status
        self.send(status, ERROR_INFO.format(summary=esc(summary), code=status))

    def do_GET(self):
        self.serve()

    def do_PUT(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def do_DELETE(self):
        self.serve()

    def serve(self):
        body = self.read_body()
        raw_path, _, raw_query = self.path.partition("?")
        if raw_path == "/control":
            return self.control(body)
        if self.server.context is not None and not isinstance(self.request, ssl.SSLSocket):
            return self.send(400, b"plain HTTP on a TLS port\n", "text/plain")
        record = {
            "method": self.command,
            "rawPath": raw_path,
            "path": urllib.parse.unquote(raw_path, errors="replace"),
            "rawQuery": raw_query,
            "query": {k: v for k, v in urllib.parse.parse_qsl(raw_query, keep_blank_values=True)},
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
            "bodyBase64": base64.b64encode(body).decode("ascii"),
            "user": None,
            "status": None,
            "reason": None,
        }
        with lock:
            requests.append(record)
        try:
            self.route(record, body, raw_path)
        except (ConnectionError, ssl.SSLError):
            pass

    def route(self, record, body, raw_path):
        if not raw_path.startswith(PREFIX):
            return self.error(404, "Not found", record)
        segments = [urllib.parse.unquote(s) for s in raw_path[len(PREFIX):].split("/")]
        path_user, rest = segments[0], "/".join(segments[1:])
        record["below"] = rest
        auth = self.headers.get("Authorization", "")
        login = None
        if auth.startswith("Basic "):
            try:
                login = base64.b64decode(auth[6:], validate=True).decode("utf-8").split(":", 1)
            except (ValueError, UnicodeDecodeError):
                login = None
        with lock:
            account = users.get(login[0]) if login and len(login) == 2 else None
            if account is None or account["password"] != login[1]:
                account = None
        if account is None:
            record["reason"] = "credentials"
            return self.error(401, "Authentication failed", record)
        record["user"] = login[0]
        if path_user != login[0]:
            record["reason"] = "user %s in the path is not the authenticated one" % path_user
            return self.error(403, "Forbidden", record)

        with lock:
            hold = any(h in rest for h in holds)
            if hold:
                held_count[0] += 1
        if hold:
            released.wait(60)
            with lock:
                held_count[0] -= 1

        with lock:
            for a in answers:
                if a["method"] in (None, self.command) and a["match"] in rest and a["times"] != 0:
                    a["times"] -= 1
                    status, raw = a["status"], a["body"]
                    break
            else:
                status = None
        if status is not None:
            record["status"] = status
            return self.send(status, raw)

        if rest == "echo" or rest.startswith("echo/"):
            echo = {k: record[k] for k in ("method", "path", "query", "body")}
            echo["below"] = rest
            echo["contentType"] = self.headers.get("Content-Type")
            record["status"] = 200
            return self.send(200, json.dumps(echo), "application/json")
        if xsi_services.route(self, record, login[0], rest, body):
            return
        if xsi_personal.route(self, record, login[0], body, check_declaration):
            return
        if body and self.command in ("POST", "PUT"):
            reason = check_body(body, self.headers.get("Content-Type"))
            if reason:
                record["reason"] = reason
                return self.error(400, reason, record)
        if xsi_directory.route(self, record, account, rest, record["query"]):
            return
        self.calls(record, account, rest, record["query"])

    def calls(self, record, account, rest, query):
        parts = rest.split("/")
        with lock:
            if self.command == "GET" and parts == ["calls"]:
                record["status"] = 200
                entries = "".join(CALL_ENTRY.format(callId=esc(c["callId"]), track="t-" + esc(c["callId"]))
                                  for c in account["calls"])
                return self.send(200, CALLS_SUMMARY.format(calls=entries))
            if self.command == "GET" and len(parts) == 2 and parts[0] == "calls":
                call = next((c for c in account["calls"] if c["callId"] == parts[1]), None)
                if call is None:
                    return self.error(404, "Call not found", record)
                record["status"] = 200
                return self.send(200, CALL_DETAIL.format(callId=esc(call["callId"]), track="t-" + esc(call["callId"]),
                                                         userDN=esc(call["userDN"])))
            if self.command == "PUT" and len(parts) == 3 and parts[0] == "calls" and parts[2] in ("Park",
                                                                                            "GroupCallPark"):
                call = next((c for c in account["calls"] if c["callId"] == parts[1]), None)
                if call is None:
                    return self.error(404, "Call not found", record)
                account["calls"].remove(call)
                address = query.get("address", "") if parts[2] == "Park" else "group"
                account["parked"][address] = call
                record["status"] = 200
                return self.send(200, b"")
            if self.command == "POST" and parts == ["calls", "parkretrieve"]:
                address = query.get("address", "")
                call = account["parked"].pop(address, None)
                if call is None:
                    return self.error(404, "No call parked at %s" % address, record)
                account["calls"].append(call)
                record["status"] = 201
                return self.send(201, b"")
        self.error(404, "Not found", record)

    def control(self, body):
        try:
            cmd = json.loads(body.decode("utf-8"))
            out = self.run(cmd)
            if isinstance(out, str):
                self.send(200, out, "text/plain; charset=UTF-8")
            else:
                self.send(200, json.dumps(out), "application/json")
        except (ValueError, KeyError, TypeError) as e:
            self.send(400, json.dumps({"error": str(e)}), "application/json")

    def run(self, cmd):
        op = cmd["op"]
        out = xsi_directory.control(cmd)
        if out is not None:
            return out
        with lock:
            if op == "user":
                users[cmd["user"]] = {"password": cmd["password"], "calls": [], "parked": {}}
            elif op == "call":
                users[cmd["user"]]["calls"].append({"callId": cmd["callId"], "userDN": cmd.get("userDN", "")})
            elif op == "parked":
                users[cmd["user"]]["parked"][cmd["address"]] = {"callId": cmd.get("callId", "p"),
                                                                "userDN": cmd.get("userDN", "")}
            elif op == "state":
                u = users[cmd["user"]]
                return {"calls": u["calls"], "parked": u["parked"]}
            elif op == "answer":
                answers.append({"method": cmd.get("method"), "match": cmd.get("match", ""),
                                "status": int(cmd["status"]), "body": cmd.get("body", "") * int(cmd.get("repeat", 1)),
                                "times": int(cmd.get("times", -1))})
            elif op == "hold":
                released.clear()
                holds.append(cmd.get("match", ""))
            elif op == "release":
                holds.clear()
                released.set()
            elif op == "held":
                return {"held": held_count[0]}
            elif op == "requests":
                return {"requests": requests}
            elif op == "count":
                return str(len(requests))
            elif op == "field":
                r = requests[int(cmd["index"])]
                name = cmd["field"]
                if name.startswith("query."):
                    return r["query"].get(name[6:], "")
                if name.startswith("header."):
                    return next((v for k, v in r["headers"].items() if k.lower() == name[7:].lower()), "")
                value = r.get(name)
                return "" if value is None else str(value)
            elif op == "clear":
                requests.clear()
                answers.clear()
            elif op in xsi_services.OPS:
                return xsi_services.control(cmd)
            else:
                raise ValueError("unknown op " + op)
        return {"ok": True}


class Server(ThreadingHTTPServer):
    daemon_threads = True
    context = None

    def finish_request(self, request, client_address):
        # On the request's own thread: a first byte 0x16 opens a TLS handshake.
        if self.context is not None:
            try:
                first = request.recv(1, socket.MSG_PEEK)
                if first == b"\x16":
                    request = self.context.wrap_socket(request, server_side=True)
            except (OSError, ssl.SSLError):
                return
        super().finish_request(request, client_address)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) >= 4 and sys.argv[1] == "--tls":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[2], sys.argv[3])
        server.context = ctx
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
