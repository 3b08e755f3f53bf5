#!/usr/bin/env python3
"""Reads velor-cli's CSV or JSON lines with Python's own csv and json modules and prints
each row's fields, tab-separated, for the test to compare with the tab-separated rows.

    read_rows.py csv FILE     the CSV fields as they are (the header line checked)
    read_rows.py jsonl FILE   seq, time, primary mode/text/display_unit, secondary
                              mode/text/display_unit, frequency, primary value/unit,
                              secondary value/unit, primary status, secondary status, hold
"""
import csv
import json
import sys

HEADER = ["NO", "Time", "MMode", "MValue", "MUnit", "SMode", "SValue", "SUnit", "Freq",
          "MBaseValue", "MBaseUnit", "SBaseValue", "SBaseUnit"]


def number(value):
    return "" if value is None else repr(float(value))


def main():
    form, path = sys.argv[1], sys.argv[2]
    out = []
    if form == "csv":
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, strict=True))
        if rows[0] != HEADER:
            sys.exit("bad header: %r" % rows[0])
        for row in rows[1:]:
            if len(row) != len(HEADER):
                sys.exit("bad row: %r" % row)
            out.append(row)
    else:
        with open(path, encoding="utf-8") as f:
            for line in f:
                o = json.loads(line)
                p, s = o["primary"], o["secondary"]
                out.append([str(o["seq"]), o["time"], p["mode"], p["text"], p["display_unit"],
                            s["mode"], s["text"], s["display_unit"], o["frequency"],
                            number(p["value"]), p["unit"], number(s["value"]), s["unit"],
                            p["status"], s["status"], "true" if o["hold"] else "false"])
    for row in out:
        sys.stdout.write("\t".join(row) + "\n")


main()
