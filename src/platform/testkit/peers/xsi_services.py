# The XSI server's service and Anywhere routes (imported by xsi_server.py):
# per-user state, answers from that state as literal templates, and strict
# checks of every request body.
#
# Routes below the user (GET answers the state; PUT checks and stores):
#   services/CallingLineIDDeliveryBlocking, services/AnonymousCallRejection,
#   services/RemoteOffice, services/SimultaneousRingPersonal,
#   services/BroadworksMobility (root "BroadWorksMobility"),
#   services/GroupNightForwarding (GET only),
#   services/BroadWorksAnywhere (GET), services/BroadWorksAnywhere/Location/<n>
#   (GET, PUT, POST, DELETE; 404 for an unknown number, 409 for a known one on POST).
# Control (JSON to /control):
#   {"op": "service", "user": U, "name": N, "state": {...}}  merged into the state
#   {"op": "serviceState", "user": U, "name": N}             -> the state
# A state holds texts ("true"/"false" for booleans); "simRingLocations" and
# Anywhere's "locations" are lists of objects of their children.
import re
import threading
import xml.etree.ElementTree as ET

XSI_NS = "http://schema.broadsoft.com/xsi"
XSI_INSTANCE_NS = "http://www.w3.org/2001/XMLSchema-instance"
NIL = "{%s}nil" % XSI_INSTANCE_NS
OPS = ("service", "serviceState")
DECL = '<?xml version="1.0" encoding="UTF-8"?>\n'

# Service path -> (root, body form); a form lists (child, kind, required).
# Kinds: "bool" true/false, "text" not empty, "nil" text or the nil form,
# "enum:A|B", "locations" (the simultaneous ring's list or nil).
SERVICES = {
    "CallingLineIDDeliveryBlocking": ("CallingLineIDDeliveryBlocking", [("active", "bool", True)]),
    "AnonymousCallRejection": ("AnonymousCallRejection", [("active", "bool", True)]),
    "RemoteOffice": ("RemoteOffice", [("active", "bool", True), ("remoteOfficeNumber", "nil", True)]),
    "SimultaneousRingPersonal": ("SimultaneousRingPersonal", [
        ("active", "bool", True),
        ("incomingCalls", "enum:Do not Ring if on a Call|Ring for all Incoming Calls", True),
        ("simRingLocations", "locations", True)]),
    "BroadworksMobility": ("BroadWorksMobility", [
        ("active", "bool", True), ("phonesToRing", "enum:Fixed|Mobile|Both", True),
        ("mobilePhoneNumber", "any", True), ("alertClickToDialCalls", "bool", True),
        ("alertGroupPagingCalls", "bool", True), ("enableDiversionInhibitor", "bool", True),
        ("requireAnswerConfirmation", "bool", True), ("broadworksCallControl", "bool", True)]),
    "GroupNightForwarding": ("GroupNightForwarding", None),
}
SIMRING_LOCATION = [("address", "text", True), ("answerConfirmationRequired", "bool", True)]
# Add (POST) and modify (PUT) of a location; "nil" only on a modify.
LOCATION = [("phoneNumber", "text", True), ("description", "nil", False), ("active", "bool", True),
            ("outboundAlternateNumber", "nil", False), ("broadworksCallControl", "bool", True),
            ("useDiversionInhibitor", "bool", True), ("answerConfirmationRequired", "bool", True)]
LOCATION_FLAGS = ("active", "broadworksCallControl", "useDiversionInhibitor", "answerConfirmationRequired")


def defaults(name):
    if name == "RemoteOffice":
        return {"active": "false", "remoteOfficeNumber": ""}
    if name == "SimultaneousRingPersonal":
        return {"active": "false", "incomingCalls": "Ring for all Incoming Calls", "simRingLocations": []}
    if name == "BroadworksMobility":
        return {"active": "false", "phonesToRing": "Fixed", "mobilePhoneNumber": "",
                "alertClickToDialCalls": "false", "alertGroupPagingCalls": "false",
                "enableDiversionInhibitor": "false", "requireAnswerConfirmation": "false",
                "broadworksCallControl": "false"}
    if name == "GroupNightForwarding":
        return {"userNightForwardingMode": "Off", "holidayScheduleName": "", "holidayScheduleLevel": "",
                "businessHoursName": "", "businessHoursLevel": ""}
    if name == "BroadWorksAnywhere":
        return {"alertAllLocationsForClickToDialCalls": "false", "locations": []}
    return {"active": "false"}


lock = threading.Lock()
state = {}  # (user, name) -> dict


def get(user, name):
    key = (user, name)
    if key not in state:
        state[key] = defaults(name)
    return state[key]


def esc(text):
    return str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def el(name, text):
    return "<%s>%s</%s>" % (name, esc(text), name)


def local(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def parse_body(body, content_type, root_name):
    """The root element of a request body, or the reason it is refused."""
    m = re.match(rb'<\?xml\s+version="1\.0"\s+encoding="([^"]+)"\s*\?>', body)
    if not m:
        return None, "no XML declaration with version and encoding"
    charset = re.search(r"charset=([^;\s]+)", content_type or "")
    declared = m.group(1).decode("ascii", "replace")
    if not charset or charset.group(1).lower() != declared.lower():
        return None, "declaration encoding %s differs from Content-Type %r" % (declared, content_type)
    if b"<!DOCTYPE" in body:
        return None, "a DOCTYPE in a request"
    try:
        root = ET.fromstring(body)
    except ET.ParseError as e:
        return None, "not well-formed: %s" % e
    if root.tag != "{%s}%s" % (XSI_NS, root_name):
        return None, "root %s, expected %s in the XSI namespace" % (root.tag, root_name)
    if root.attrib:
        return None, "attributes on the root: %s" % sorted(root.attrib)
    return root, None


def check_children(node, form, modify=True):
    """The values of the children by name (None for nil), or the reason."""
    children = list(node)
    values = {}
    i = 0
    for name, kind, required in form:
        child = children[i] if i < len(children) else None
        if child is None or local(child.tag) != name:
            if required:
                return None, "%s missing or out of order (children %s)" % (name, [local(c.tag) for c in children])
            continue
        i += 1
        if not child.tag.startswith("{" + XSI_NS + "}"):
            return None, "%s outside the XSI namespace" % name
        text = child.text or ""
        nil = child.get(NIL)
        others = set(child.attrib) - {NIL}
        if others:
            return None, "%s with attributes %s" % (name, sorted(others))
        if nil is not None:
            if kind not in ("nil", "locations") or not modify:
                return None, "%s in the nil form" % name
            if nil != "true" or text or len(child):
                return None, "%s with a wrong nil form" % name
            values[name] = None
            continue
        if kind == "locations":
            if not len(child):
                return None, "%s empty without the nil form" % name
            locations = []
            for loc in child:
                if loc.tag != "{%s}simRingLocation" % XSI_NS:
                    return None, "%s holds %s" % (name, local(loc.tag))
                v, reason = check_children(loc, SIMRING_LOCATION)
                if reason:
                    return None, "simRingLocation: " + reason
                locations.append(v)
            values[name] = locations
            continue
        if len(child):
            return None, "%s has children" % name
        if kind == "bool" and text not in ("true", "false"):
            return None, "%s not true/false: %r" % (name, text)
        if kind in ("text", "nil") and not text:
            return None, "%s empty" % name
        if kind.startswith("enum:") and text not in kind[5:].split("|"):
            return None, "%s not one of %s: %r" % (name, kind[5:], text)
        values[name] = text
    if i < len(children):
        return None, "unknown or misplaced children %s" % [local(c.tag) for c in children[i:]]
    return values, None


def service_answer(name, s):
    root = SERVICES[name][0]
    if name == "RemoteOffice":
        inner = el("active", s["active"])
        if s.get("remoteOfficeNumber"):
            inner += el("remoteOfficeNumber", s["remoteOfficeNumber"])
    elif name == "SimultaneousRingPersonal":
        inner = el("active", s["active"]) + el("incomingCalls", s["incomingCalls"])
        if s["simRingLocations"]:
            inner += "<simRingLocations>%s</simRingLocations>" % "".join(
                "<simRingLocation>%s%s</simRingLocation>" % (
                    el("address", loc["address"]),
                    el("answerConfirmationRequired", loc.get("answerConfirmationRequired", "false")))
                for loc in s["simRingLocations"])
    elif name == "BroadworksMobility":
        inner = "".join(el(n, s[n]) for n, _, _ in SERVICES[name][1])
    elif name == "GroupNightForwarding":
        inner = (el("userNightForwardingMode", s["userNightForwardingMode"]) +
                 "<holidaySchedule>%s%s</holidaySchedule>" % (el("name", s["holidayScheduleName"]),
                                                              el("level", s["holidayScheduleLevel"])) +
                 "<businessHours>%s%s</businessHours>" % (el("name", s["businessHoursName"]),
                                                          el("level", s["businessHoursLevel"])))
    else:
        inner = el("active", s["active"])
    return DECL + '<%s xmlns="%s">%s</%s>\n' % (root, XSI_NS, inner, root)


def location_xml(user, loc):
    inner = el("phoneNumber", loc["phoneNumber"])
    if loc.get("description"):
        inner += el("description", loc["description"])
    inner += el("active", loc.get("active", "false"))
    if loc.get("outboundAlternateNumber"):
        inner += el("outboundAlternateNumber", loc["outboundAlternateNumber"])
    for flag in LOCATION_FLAGS[1:]:
        inner += el(flag, loc.get(flag, "false"))
    return inner


def list_answer(user, s):
    entries = "".join(
        "<location>%s%s%s%s</location>" % (
            el("active", loc.get("active", "false")), el("description", loc.get("description", "")),
            el("locationUri", "/v2.0/user/%s/services/BroadWorksAnywhere/Location/%s" % (user, loc["phoneNumber"])),
            el("phoneNumber", loc["phoneNumber"]))
        for loc in s["locations"])
    return DECL + ('<BroadWorksAnywhere xmlns="%s">%s<locations>%s</locations></BroadWorksAnywhere>\n' %
                   (XSI_NS, el("alertAllLocationsForClickToDialCalls", s["alertAllLocationsForClickToDialCalls"]),
                    entries))


def refuse(handler, record, reason):
    record["reason"] = reason
    handler.error(400, reason, record)
    return True


def answer(handler, record, status, body=b""):
    record["status"] = status
    handler.send(status, body)
    return True


def route(handler, record, user, rest, body):
    """True when the request was one of these routes (and is answered)."""
    parts = rest.split("/")
    if len(parts) < 2 or parts[0] != "services":
        return False
    name, method = parts[1], handler.command
    if name in SERVICES and len(parts) == 2:
        return service(handler, record, user, name, method, body)
    if name == "BroadWorksAnywhere":
        return anywhere(handler, record, user, parts[2:], method, body)
    return False


def service(handler, record, user, name, method, body):
    root, form = SERVICES[name]
    if method == "GET":
        with lock:
            text = service_answer(name, get(user, name))
        return answer(handler, record, 200, text)
    if method != "PUT" or form is None:
        record["status"] = 405
        handler.error(405, "Method not allowed", record)
        return True
    node, reason = parse_body(body, handler.headers.get("Content-Type"), root)
    if reason:
        return refuse(handler, record, reason)
    values, reason = check_children(node, form)
    if reason:
        return refuse(handler, record, reason)
    if name == "SimultaneousRingPersonal":
        if values["active"] == "true" and not values["simRingLocations"]:
            return refuse(handler, record, "active without a location")
        values["simRingLocations"] = values["simRingLocations"] or []
    if name == "RemoteOffice":
        values["remoteOfficeNumber"] = values["remoteOfficeNumber"] or ""
    with lock:
        get(user, name).update(values)
    return answer(handler, record, 200)


def anywhere(handler, record, user, parts, method, body):
    with lock:
        s = get(user, "BroadWorksAnywhere")
        if not parts:
            if method != "GET":
                record["status"] = 405
                handler.error(405, "Method not allowed", record)
                return True
            return answer(handler, record, 200, list_answer(user, s))
        if len(parts) != 2 or parts[0] != "Location" or not parts[1]:
            return False
        number = parts[1]
        found = next((loc for loc in s["locations"] if loc["phoneNumber"] == number), None)
        if method == "POST":
            if found is not None:
                record["status"] = 409
                handler.error(409, "Location %s exists" % number, record)
                return True
        elif found is None:
            record["status"] = 404
            handler.error(404, "No location %s" % number, record)
            return True
        if method == "GET":
            return answer(handler, record, 200,
                          DECL + '<BroadWorksAnywhereLocation xmlns="%s">%s</BroadWorksAnywhereLocation>\n' %
                          (XSI_NS, location_xml(user, found)))
        if method == "DELETE":
            s["locations"].remove(found)
            return answer(handler, record, 200)
        if method not in ("POST", "PUT"):
            record["status"] = 405
            handler.error(405, "Method not allowed", record)
            return True
        node, reason = parse_body(body, handler.headers.get("Content-Type"), "BroadWorksAnywhereLocation")
        if reason:
            return refuse(handler, record, reason)
        values, reason = check_children(node, LOCATION, modify=(method == "PUT"))
        if reason:
            return refuse(handler, record, reason)
        new_number = values["phoneNumber"]
        if method == "POST" and new_number != number:
            return refuse(handler, record, "phoneNumber %s differs from the path's %s" % (new_number, number))
        if new_number != number and any(loc["phoneNumber"] == new_number for loc in s["locations"]):
            record["status"] = 409
            handler.error(409, "Location %s exists" % new_number, record)
            return True
        entry = {k: (v or "") for k, v in values.items()}
        if method == "POST":
            s["locations"].append(entry)
            return answer(handler, record, 201)
        found.clear()
        found.update(entry)
        return answer(handler, record, 200)


def control(cmd):
    op, user, name = cmd["op"], cmd["user"], cmd["name"]
    if name not in SERVICES and name != "BroadWorksAnywhere":
        raise ValueError("unknown service " + name)
    with lock:
        s = get(user, name)
        if op == "service":
            s.update({k: v for k, v in cmd["state"].items()})
            return {"ok": True}
        return dict(s)
