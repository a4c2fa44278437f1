"""What a screen reader finds of the running client, read over the accessibility bus (AT-SPI).

  a11y_walk.py start-page           the start page: its document, landmark and loading line
  a11y_walk.py offline <xclient>    the offline page through its automatic tries: the live
                                    region and what it announces, Retry keeping the focus (and
                                    its ring) without taking it from the find bar or another window
  a11y_walk.py dialog <question>    the permission question: a dialog named after what it asks

Prints what it saw and ends with 0 when every check held, else prints "FAIL: <why>" and ends
with 1. Run by scripts/tovra_a11y.sh on a display and session bus of its own.
"""
import subprocess
import sys
import time
import urllib.parse
import warnings

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Atspi, Gdk, GLib  # noqa: E402

LIMIT = 60.0


class Failed(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failed(why)


def pump(seconds):
    """Lets the bus's events arrive for this long."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def until(what, probe, limit=LIMIT):
    end = time.monotonic() + limit
    last = None
    while time.monotonic() < end:
        try:
            answer = probe()
            if answer:
                return answer
        except GLib.Error as e:  # an object that went with its page
            last = e.message
        except Failed as e:  # a page still being built
            last = str(e)
        pump(0.05)
    raise Failed(f"{what} never happened" + (f" (last: {last})" if last else ""))


def document_uri(node):
    # Deprecated for a name that Debian 12's AT-SPI does not have yet.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return Atspi.Document.get_document_attribute_value(node, "URI") or ""


def children(node):
    try:
        return [c for c in (node.get_child_at_index(i) for i in range(node.get_child_count())) if c]
    except GLib.Error:
        return []


def walk(node):
    """Every object under node, node first: reading them is also what makes WebKit build them."""
    out = [node]
    for c in children(node):
        out.extend(walk(c))
    return out


def walk_native(node):
    """The window's own widgets, not what is inside its web pages."""
    if node.get_role() == Atspi.Role.DOCUMENT_WEB:
        return []
    out = [node]
    for c in children(node):
        out.extend(walk_native(c))
    return out


def text_of(node):
    try:
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except (GLib.Error, TypeError, NotImplementedError):
        return ""


def all_text(node):
    """The words a reader meets in node and under it (names and texts, in order)."""
    words = [w for w in (node.get_name(), text_of(node).replace("\ufffc", " ")) if w and w.strip()]
    for c in children(node):
        words.append(all_text(c))
    return " ".join(words)


def attributes(node):
    try:
        return dict(node.get_attributes() or {})
    except GLib.Error:
        return {}


def focused(node):
    return node.get_state_set().contains(Atspi.StateType.FOCUSED)


def frames(title):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        for frame in children(app):
            if frame.get_name() == title:
                yield frame


def documents():
    """The web documents of the client's window "Tovra", with their addresses."""
    def find(node):
        if node.get_role() == Atspi.Role.DOCUMENT_WEB:
            yield node
            return
        for c in children(node):
            yield from find(c)

    for frame in frames("Tovra"):
        for node in find(frame):
            yield node, document_uri(node) or ""


def document(accept):
    for node, uri in documents():
        if accept(uri):
            return node, uri
    return None


def offline_query(uri):
    parsed = urllib.parse.urlsplit(uri)
    if f"{parsed.scheme}://{parsed.netloc}{parsed.path}" != "kestu://localhost/offline.html":
        return None
    return dict(urllib.parse.parse_qsl(parsed.query))


def start_page():
    doc, uri = until("the start page in the window's accessible tree",
                     lambda: document(lambda u: u.rstrip("/") == "kestu://localhost"))
    nodes = walk(doc)
    check(doc.get_name() == "Tovra", f"the start page's document is named {doc.get_name()!r}")
    landmarks = [n for n in nodes if n.get_role() == Atspi.Role.LANDMARK and attributes(n).get("xml-roles") == "main"]
    check(len(landmarks) == 1, f"the start page has {len(landmarks)} main landmarks")
    lines = [n for n in walk(landmarks[0]) if n.get_role() == Atspi.Role.PARAGRAPH]
    check([text_of(n) for n in lines] == ["Loading Tovra\u2026"],
          f"the main landmark holds {[text_of(n) for n in lines]}")
    print(f"start page: document {doc.get_name()!r} ({uri}), main landmark with \"Loading Tovra\u2026\"")


class LiveEvents:
    """What the live regions of the client's pages were told of: each object added to one, with the
    address of its page and the words it holds, as a screen reader receives them."""

    def __init__(self):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.added)
        self.listener.register("object:children-changed:add")

    def added(self, event):
        try:
            attrs = attributes(event.source)
            if attrs.get("container-live") != "polite" and attrs.get("live") != "polite":
                return
            node = event.source
            while node and node.get_role() != Atspi.Role.DOCUMENT_WEB:
                node = node.get_parent()
            uri = document_uri(node) if node else ""
            child = event.any_data
            words = all_text(child) if isinstance(child, Atspi.Accessible) else ""
            # An object is told of when WebKit builds it for a reader too, which may be once more
            # for the same words; that is no second announcement.
            if (uri, words) not in self.seen:
                self.seen.append((uri, words))
        except GLib.Error:
            pass  # the page went before its event was read

    def of(self, uri):
        return [words for u, words in self.seen if u == uri]


def live_region(doc):
    regions = [n for n in walk(doc) if attributes(n).get("live") == "polite"]
    check(len(regions) == 1, f"{len(regions)} polite live regions on the offline page")
    return regions[0]


def retry_button(doc):
    buttons = [n for n in walk(doc) if n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Retry"]
    check(len(buttons) == 1, f"{len(buttons)} Retry push buttons on the offline page")
    return buttons[0]


def next_offline_page(after, reason="network"):
    """The offline page that replaced the one at address after, once the try between them failed,
    walked as soon as it shows (a screen reader reads a new page at once)."""
    def probe():
        found = document(lambda u: u != after and (offline_query(u) or {}).get("reason") == reason)
        if found:
            walk(found[0])
        return found
    return until(f"an offline page for \"{reason}\" after {after or 'the chat page'}", probe)


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def focus_ring(button):
    """How the focus ring stands out from the page: the contrast, on the screen, between the
    brightest pixel of the band just outside the button's left edge and the page further out."""
    box = Atspi.Component.get_extents(button, Atspi.CoordType.SCREEN)
    check(box.width > 0 and box.height > 0, f"Retry has no place on the screen: {box.x},{box.y} {box.width}x{box.height}")
    x, y = box.x - 16, box.y + box.height // 2
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 16, 1)
    check(shot is not None, f"could not read the screen at {x},{y}")
    pixels, step = shot.get_pixels(), shot.get_n_channels()
    row = [tuple(pixels[i * step:i * step + 3]) for i in range(16)]
    page = row[0]
    return max(contrast(p, page) for p in row[8:]), page


def xclient(xclient_path, *args):
    return subprocess.run([xclient_path, *args], capture_output=True, text=True, timeout=90).returncode == 0


def offline(xclient_path):
    events = LiveEvents()
    # The first offline page: a new trouble, announced with its message once the page settled.
    doc, uri = next_offline_page(None)
    region = live_region(doc)
    title, what = "Tovra is offline", "The chat service cannot be reached. Check the network connection."
    until("the message in the live region", lambda: title in all_text(region) and what in all_text(region), 5)
    check(region.get_role() == Atspi.Role.STATUS_BAR, f"the live region is a {region.get_role_name()}")
    told = until("the message announced", lambda: [w for w in events.of(uri) if what in w], 5)
    print(f"offline page {uri}: live region ({region.get_role_name()}) announced {told}")

    # Retry given the focus from the keyboard (Tab), then kept across an automatic try: it loads
    # the chat page and, when that fails, a new offline page.
    check(xclient(xclient_path, "key", "Tovra", "Tab"), "could not press Tab in the window")

    def focused_retry():
        for d, u in documents():
            if offline_query(u) and focused(button := retry_button(d)):
                return d, u, button
        return None

    def clear_ring(button):
        ring = focus_ring(button)[0]
        return ring if ring >= 4.5 else False

    doc, uri, retry = until("Retry focused after Tab", focused_retry, 10)
    # A ring shows it on the black page, as clear as text has to be there (4.5:1; WebKit's own
    # dark blue ring makes 3.8:1), around the focus the keyboard gave and around the focus given
    # back after the try. The screen shows it a moment after the focus moved.
    ring = until("a clear focus ring", lambda: (found := focused_retry()) and clear_ring(found[2]), 3)
    print(f"Retry focused on {uri}, its ring {ring:.1f}:1 against the page")
    doc, uri = next_offline_page(uri)
    retry = retry_button(doc)
    until(f"Retry focused again on {uri}", lambda: focused(retry), 5)
    ring = until(f"a clear focus ring on {uri}", lambda: clear_ring(retry), 3)
    print(f"Retry kept the focus on {uri}, its ring {ring:.1f}:1 against the page")

    # The find bar (Ctrl+F) has the keyboard inside the window: the page a try brings does not
    # take it, and Retry has the focus again once the bar is closed (Escape).
    check(xclient(xclient_path, "key", "Tovra", "ctrl+f"), "could not press Ctrl+F in the window")
    entry = until("the find bar's entry focused", lambda: next(
        (n for f in frames("Tovra") for n in walk_native(f) if n.get_role() == Atspi.Role.TEXT and focused(n)), None), 5)
    doc, uri = next_offline_page(uri)
    retry = retry_button(doc)
    pump(1)
    check(focused(entry) and not focused(retry),
          f"the page at {uri} took the focus from the find bar (entry {focused(entry)}, Retry {focused(retry)})")
    check(xclient(xclient_path, "key", "Tovra", "Escape"), "could not press Escape in the find bar")
    until(f"Retry focused on {uri} once the find bar closed", lambda: focused(retry), 5)
    print(f"the find bar kept the focus across the try to {uri}; Retry had it back after")

    # Another window takes the keyboard: a try neither takes it back nor loses Retry's focus,
    # which is there again when the client's window has the keyboard again.
    check(xclient(xclient_path, "unfocus"), "could not take the focus from the window")
    doc, uri = next_offline_page(uri)
    check(not xclient(xclient_path, "focused", "Tovra", "1"), f"the page at {uri} took the keyboard's focus")
    check(xclient(xclient_path, "focus", "Tovra"), "could not give the window the focus again")
    retry = retry_button(doc)
    until(f"Retry focused on {uri} once the window had the focus again", lambda: focused(retry), 5)
    print(f"Retry focused on {uri} after the window was left and came back, the focus not taken")

    # The same trouble after a failed try: only the time of the next try is announced, and the
    # countdown on the screen is not read out every second. What the live region of a page that
    # counts down for 8 seconds or more was told of is read until the page is replaced.
    while int(offline_query(uri).get("next", "0")) < 8:
        doc, uri = next_offline_page(uri)
    delay = int(offline_query(uri)["next"])
    end = time.monotonic() + delay + 2
    while time.monotonic() < end and document(lambda u: u == uri):
        pump(0.2)
    told = events.of(uri)
    print(f"offline page {uri} announced {told}")
    check(told, "the countdown was never announced")
    check(not any(what in w for w in told), f"the same trouble was announced again: {told}")
    check(all("Trying again in" in w for w in told), f"announced besides the countdown: {told}")
    check(len(told) <= 2, f"{len(told)} announcements in {delay} s: {told}")


def dialog(question):
    def probe():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            for window in children(app):
                if window.get_role() in (Atspi.Role.DIALOG, Atspi.Role.ALERT) and window.get_name() == question:
                    return window
        return None

    def names():
        return [f"{w.get_role_name()} {w.get_name()!r}" for a in children(Atspi.get_desktop(0)) for w in children(a)]

    try:
        window = until(f"a dialog named {question!r}", probe, 30)
    except Failed as e:
        raise Failed(f"{e}; the windows are {names()}")
    description = window.get_description()
    check("remembered" in description or "asked each time" in description,
          f"the dialog's description is {description!r}")
    buttons = [n.get_name() for n in walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON]
    check(buttons == ["Deny", "Allow"], f"the dialog's buttons are {buttons}")
    print(f"dialog: {window.get_role_name()} {window.get_name()!r} ({description}), buttons {buttons}")


def main():
    try:
        if sys.argv[1:2] == ["start-page"]:
            start_page()
        elif sys.argv[1:2] == ["offline"] and len(sys.argv) == 3:
            offline(sys.argv[2])
        elif sys.argv[1:2] == ["dialog"] and len(sys.argv) == 3:
            dialog(sys.argv[2])
        else:
            raise Failed(f"usage: {sys.argv[0]} start-page | offline <xclient> | dialog <question>")
    except Failed as e:
        print(f"FAIL: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
