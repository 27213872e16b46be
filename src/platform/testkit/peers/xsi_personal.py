# The Personal directory changed by the phone, beside the directory routes
# (xsi_directory.py, whose entries it changes):
#   POST "directories/Personal" with a Personal document of one entry adds it
#     in name order (400 with the reason for a body that is not that document);
#   DELETE "directories/Personal/<name>", the name one encoded path segment,
#     removes the first entry of that name (404 when there is none).
# Refusals are scripted like any answer: {"op": "answer", "method": "DELETE",
# "match": "directories/Personal/Bob", "status": 500, "times": 1}.
import urllib.parse
import xml.etree.ElementTree as ET

import xsi_directory

NS = "{%s}" % xsi_directory.XSI_NS
COUNTERS = ("startIndex", "numberOfRecords", "totalAvailableRecords")


def check(body, content_type, check_declaration):
    """(name, number) of a valid Personal document, or the reason it is refused."""
    reason = check_declaration(body, content_type)
    if reason:
        return reason
    try:
        root = ET.fromstring(body)
    except ET.ParseError as e:
        return "not well-formed: %s" % e
    if root.tag != NS + "Personal":
        return "root %s is not Personal in the XSI namespace" % root.tag
    names = [c.tag for c in root]
    if names != [NS + n for n in COUNTERS] + [NS + "entry"]:
        return "children %s" % names
    for child in list(root)[:3]:
        if not (child.text or "").strip().isdigit():
            return "%s not a number" % child.tag
    entry = root[3]
    if [c.tag for c in entry] != [NS + "name", NS + "number"]:
        return "entry children %s" % [c.tag for c in entry]
    name, phone = entry[0].text or "", entry[1].text or ""
    if not name:
        return "entry without a name"
    return (name, phone)


def route(handler, record, user, body, check_declaration):
    """Answers a Personal change; False when the request is none."""
    below = record["rawPath"].split("/")[5:]  # after "/com.broadsoft.xsi-actions/v2.0/user/<user>"
    if below[:2] != ["directories", "Personal"]:
        return False
    if handler.command == "POST" and len(below) == 2:
        got = check(body, handler.headers.get("Content-Type"), check_declaration)
        if isinstance(got, str):
            record["reason"] = got
            handler.error(400, got, record)
            return True
        with xsi_directory.lock:
            book = xsi_directory.books.setdefault(user, {})
            directory = book.setdefault("Personal", {"entries": [], "encoding": "UTF-8", "pageSize": 0, "form": ""})
            # Kept in name order, ignoring case; a new entry after its equals.
            entries = directory["entries"]
            at = next((i for i, e in enumerate(entries) if e[0].lower() > got[0].lower()), len(entries))
            entries.insert(at, got)
        record["status"] = 200
        handler.send(200, b"")
        return True
    if handler.command == "DELETE" and len(below) == 3:
        name = urllib.parse.unquote(below[2], errors="strict")
        with xsi_directory.lock:
            entries = xsi_directory.books.get(user, {}).get("Personal", {}).get("entries", [])
            at = next((i for i, e in enumerate(entries) if e[0] == name), None)
            if at is None:
                handler.error(404, "No entry %s" % name, record)
                return True
            del entries[at]
        record["status"] = 200
        handler.send(200, b"")
        return True
    return False
