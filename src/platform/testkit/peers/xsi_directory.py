# The directory routes of the XSI server (xsi_server.py): GET
# "directories/<Group|Enterprise|GroupCommon|EnterpriseCommon|Personal>",
# "directories/CustomContact" (the list of custom directories) and
# "directories/CustomContact/<name>", paged by the "start" (1-based) and
# "results" query values, in the answer forms of the published interface.
# A directory is searched by its query parameters (CRITERIA below, values
# decoded by urllib.parse): "*v*" finds v anywhere, a value without stars is
# the whole field, a trailing "/i" ignores case; every parameter must match
# unless "searchCriteriaModeOr" is "True". Searches are paged like the rest.
#
# Control commands (JSON POSTed to /control, answered with JSON):
#   {"op": "directory", "user": U, "kind": K, "entries": [[name, number], ...],
#    "encoding": "UTF-8" | "ISO-8859-1", "pageSize": N, "form": F}
#     K is one of the five kinds or "CustomContact/<name>" (which also lists
#     the custom directory); a Group, Enterprise or custom name "First Last"
#     is split at its first blank. pageSize (0: all) bounds an answer without
#     "results". F scripts a bad answer: "truncated" (cut in the middle),
#     "otherRoot", "laughs" (entities in a DOCTYPE), "big" (over 1 MiB).
#   {"op": "directories", "user": U} -> {"kinds": {K: [[name, number], ...]}}
import threading

XSI_NS = "http://schema.broadsoft.com/xsi"
KINDS = ("Group", "Enterprise", "GroupCommon", "EnterpriseCommon", "Personal")

lock = threading.Lock()
books = {}  # user -> {kind: {"entries", "encoding", "pageSize", "form"}}


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def split_name(name):
    first, _, last = name.partition(" ")
    return (first, last) if last else ("", name)


def user_entry(tag, name, number):
    # Group and Enterprise users carry their mobile among the additional
    # details, a custom contact directly.
    first, last = split_name(name)
    mobile = "<mobile>%s</mobile>" % esc(number)
    if tag == "directoryDetails":
        mobile = "<additionalDetails>%s</additionalDetails>" % mobile
    return ("<%s><firstName>%s</firstName><lastName>%s</lastName><number>%s</number>%s</%s>"
            % (tag, esc(first), esc(last), esc(number), mobile, tag))


def render(kind, page, start, total):
    counters = ("<startIndex>%d</startIndex><numberOfRecords>%d</numberOfRecords>"
                "<totalAvailableRecords>%d</totalAvailableRecords>" % (start, len(page), total))
    if kind in ("Group", "Enterprise"):
        wrap = "groupDirectory" if kind == "Group" else "enterpriseDirectory"
        body = "<%s>%s</%s>" % (wrap, "".join(user_entry("directoryDetails", n, p) for n, p in page), wrap)
        root = kind
    elif kind in ("GroupCommon", "EnterpriseCommon"):
        body = "".join("<commonPhoneEntry><name>%s</name><number>%s</number></commonPhoneEntry>"
                       % (esc(n), esc(p)) for n, p in page)
        root = kind
    elif kind == "Personal":
        body = "".join("<entry><name>%s</name><number>%s</number></entry>" % (esc(n), esc(p)) for n, p in page)
        root = kind
    else:
        contacts = "".join(user_entry("contact", n, p) for n, p in page)
        body = "<contacts>%s</contacts>" % contacts
        root = "Directory"
    return '<%s xmlns="%s">%s%s</%s>' % (root, XSI_NS, counters, body, root)


def hostile(form, text):
    if form == "truncated":
        return text[:len(text) // 2]
    if form == "otherRoot":
        return '<?xml version="1.0" encoding="UTF-8"?>\n<Other xmlns="%s"/>\n' % XSI_NS
    if form == "laughs":
        return ('<?xml version="1.0"?>\n<!DOCTYPE Personal [<!ENTITY a "aaaaaaaaaa">'
                '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'
                '<Personal><entry><name>&c;</name><number>1</number></entry></Personal>\n')
    if form == "big":
        return text + "<!--" + "x" * (1 << 20) + "-->"
    return text


CRITERIA = ("name", "firstName", "lastName", "number", "mobile", "extension", "department", "emailAddress")


def fields(kind, name, phone):
    """The searchable fields of one entry."""
    out = dict.fromkeys(CRITERIA, "")
    if kind in ("Personal", "GroupCommon", "EnterpriseCommon"):
        out["name"] = name
    else:
        out["firstName"], out["lastName"] = split_name(name)
        out["mobile"] = phone
    out["number"] = phone
    return out


def matches(pattern, text):
    if pattern.endswith("/i"):
        pattern, text = pattern[:-2].lower(), text.lower()
    if len(pattern) >= 2 and pattern.startswith("*") and pattern.endswith("*"):
        return pattern[1:-1] in text
    return pattern == text


def search(kind, entries, query):
    """The entries that the query's criteria select (all without criteria)."""
    criteria = [(k, v) for k, v in query.items() if k in CRITERIA]
    if not criteria:
        return entries
    test = any if query.get("searchCriteriaModeOr") == "True" else all
    return [e for e in entries
            if test(matches(v, fields(kind, e[0], e[1])[k]) for k, v in criteria)]


def number(query, name, default):
    try:
        return int(query.get(name, default))
    except ValueError:
        return default


def route(handler, record, account, rest, query):
    """Answers a directory request; False when rest is not one."""
    if handler.command != "GET" or not rest.startswith("directories/"):
        return False
    user = record["user"]
    kind = rest[len("directories/"):]
    with lock:
        book = books.get(user, {})
        if kind == "CustomContact":
            names = sorted(k[len("CustomContact/"):] for k in book if k.startswith("CustomContact/"))
            text = ('<?xml version="1.0" encoding="UTF-8"?>\n<CustomContact xmlns="%s">%s</CustomContact>\n'
                    % (XSI_NS, "".join("<directory><name>%s</name></directory>" % esc(n) for n in names)))
            record["status"] = 200
            handler.send(200, text)
            return True
        directory = book.get(kind)
        if directory is None:
            if kind in KINDS:
                directory = {"entries": [], "encoding": "UTF-8", "pageSize": 0, "form": ""}
            else:
                record["status"] = 404
                handler.error(404, "No directory %s" % kind, record)
                return True
        entries = search(kind, directory["entries"], query)
        start = max(number(query, "start", 1), 1)
        results = number(query, "results", directory["pageSize"] or len(entries))
        page = entries[start - 1:start - 1 + max(results, 0)]
        encoding = directory["encoding"]
        text = '<?xml version="1.0" encoding="%s"?>\n%s\n' % (encoding, render(kind, page, start, len(entries)))
        text = hostile(directory["form"], text)
        charset = "ISO-8859-1" if encoding == "ISO-8859-1" else "UTF-8"
        body = text.encode("latin-1" if charset == "ISO-8859-1" else "utf-8", "replace")
    record["status"] = 200
    handler.send(200, body, "application/xml; charset=%s" % charset)
    return True


def control(cmd):
    """The answer of a directory control command; None when cmd is none."""
    op = cmd.get("op")
    with lock:
        if op == "directory":
            kind = cmd["kind"]
            if kind not in KINDS and not (kind.startswith("CustomContact/") and len(kind) > len("CustomContact/")):
                raise ValueError("unknown directory kind " + kind)
            books.setdefault(cmd["user"], {})[kind] = {
                "entries": [(str(n), str(p)) for n, p in cmd.get("entries", [])],
                "encoding": cmd.get("encoding", "UTF-8"),
                "pageSize": int(cmd.get("pageSize", 0)),
                "form": cmd.get("form", ""),
            }
            return {"ok": True}
        if op == "directories":
            book = books.get(cmd["user"], {})
            return {"kinds": {k: v["entries"] for k, v in book.items()}}
    return None
