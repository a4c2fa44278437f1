#!/usr/bin/env python3
"""Judges what the hostile pages reported: hostile_check.py <calls.json> <report> <what> <name>...

<what> is "calls" (each report is one answer per call of <calls.json>, in order), "dropped"
(the same, where no call may be answered) or "raw" (each report maps a raw scheme request to
its answer). Prints every wrong answer and exits 1
if there was one.
"""
import json
import sys

REFUSED_KEY = {"status": 204, "response": None, "text": ""}


def acl(command):
    return f"Command {command} not allowed by ACL"


def expected_call(command):
    # The channel's data fetch is never checked against the table: it finds no data instead.
    if command == "plugin:__KESTU_CHANNEL__|fetch":
        return {"err": "missing channel id header"}
    return {"err": acl(command)}


def refused(text, status=500):
    return {"status": status, "response": None, "text": text}


def answered_error(text):
    return {"status": 200, "response": "error", "text": json.dumps(text, ensure_ascii=False)}


def expected_raw():
    version = answered_error(acl("plugin:app|version"))
    long_text = json.dumps(acl("a" * 100000))
    return {
        "right key": version,
        "forged Origin of the app": version,
        "forged origin, lower case": version,
        "forged key": REFUSED_KEY,
        "forged key of another length": REFUSED_KEY,
        "empty key": REFUSED_KEY,
        "missing key": refused("missing Kestu-Invoke-Key header"),
        "key not ASCII": refused("Kestu invoke key header value must be a string"),
        "missing callback": refused("missing Kestu-Callback header"),
        "callback not a number": refused("Kestu callback header value must be a numeric string"),
        "negative callback": refused("Kestu callback header value must be a numeric string"),
        "error id past 32 bits": refused("Kestu error header value must be a numeric string"),
        "content type with parameters": refused("content type application/json; charset=utf-8 is not implemented"),
        "malformed content type": refused("unknown content type"),
        "text content type": refused("content type text/plain is not implemented"),
        "body not JSON": refused("[json.exception.parse_error.101] parse error at line 1, column 16: syntax error "
                                 "while parsing array - unexpected end of input; expected ']'"),
        "body JSON but not an object": version,
        "huge header": version,
        "large body": version,
        "raw bytes body": version,
        "long command": {"status": 200, "response": "error", "text": f"length {len(long_text)}"},
        "command not UTF-8": answered_error(acl("\ufffd\ufffd")),
        "channel fetch without an id": answered_error("missing channel id header"),
        "channel fetch of a guessed id": answered_error("data not found"),
        "PUT": refused("only POST and OPTIONS are allowed", 405),
        "GET": refused("only POST and OPTIONS are allowed", 405),
    }


def main():
    calls_path, report, what, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(calls_path, encoding="utf-8") as f:
        calls = json.load(f)
    wrong = []
    for name in names:
        with open(f"{report}.{name}", encoding="utf-8") as f:
            got = json.load(f)
        if what in ("calls", "dropped"):
            if len(got) != len(calls):
                wrong.append(f"{name}: {len(got)} answers for {len(calls)} calls")
                continue
            for (command, args), answer in zip(calls, got):
                want = expected_call(command) if what == "calls" else "unanswered"
                if answer != want:
                    wrong.append(f"{name}: {command!r} {json.dumps(args)}: got {json.dumps(answer)[:300]}, expected {json.dumps(want)}")
        else:
            want_all = expected_raw()
            if set(got) != set(want_all):
                wrong.append(f"{name}: reported cases {sorted(set(got) ^ set(want_all))} differ")
            for case, want in want_all.items():
                if case in got and got[case] != want:
                    wrong.append(f"{name}: {case}: got {json.dumps(got[case])[:300]}, expected {json.dumps(want)[:300]}")
    for line in wrong:
        print(line)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
