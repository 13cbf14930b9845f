#!/usr/bin/env python3
"""The end of a test run: what failed, what passed only on its retry, what was
skipped and why, and one summary line.

    test_report.py FIRST.xml [RETRY.xml]

FIRST.xml is ctest's JUnit file of the whole run, RETRY.xml the one of the
run that repeated the failed tests. Exits 1 when a test failed on its retry
(or, without one, in the first run), else 0.
"""
import re
import sys
import xml.etree.ElementTree as ET

FAILURE_LINES = 60  # of a failed test's output; the whole log stays in the build tree


def name_of(case):
    # gtest parameter instances carry "  # GetParam() = ..." in their names.
    return case.get("name", "").split("  #", 1)[0]


def read(path):
    cases = {}
    for case in ET.parse(path).getroot().iter("testcase"):
        out = case.find("system-out")
        name = name_of(case)
        while name in cases:  # ctest allows one name twice; a report must not fold them
            name += "'"
        cases[name] = (case.get("status", ""), out.text if out is not None and out.text else "")
    return cases


def skip_reason(output):
    # gtest: "file.cpp:12: Skipped" then the streamed reason, then "[  SKIPPED ]".
    m = re.search(r"^.*: Skipped\n(.*?)^\[  SKIPPED \]", output, re.S | re.M)
    reason = m.group(1).strip() if m else ""
    return " / ".join(line.strip() for line in reason.splitlines() if line.strip()) or "(no reason given)"


def first_failure(output):
    # The first gtest failure block, else the sanitizer's or the crash's first lines.
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if re.search(r": Failure$", line) or "ERROR: AddressSanitizer" in line or "runtime error:" in line:
            block = [line]
            for more in lines[i + 1:i + 8]:
                if more.startswith("[") or not more.strip():
                    break
                block.append(more)
            return " / ".join(b.strip() for b in block)
    tail = [line.strip() for line in lines if line.strip()][-3:]
    return " / ".join(tail) if tail else "(no output: timed out or crashed)"


def main():
    first = read(sys.argv[1])
    retry = read(sys.argv[2]) if len(sys.argv) > 2 else {}
    failed_first = [n for n, (s, _) in first.items() if s == "fail"]
    final_failed = [n for n in failed_first if retry.get(n, ("fail", ""))[0] != "run"]
    retried = [n for n in failed_first if n not in final_failed]
    skipped = [n for n, (s, _) in first.items() if s in ("notrun", "disabled")]
    passed = sum(1 for s, _ in first.values() if s == "run") + len(retried)

    for n in final_failed:
        out = (retry.get(n) or first[n])[1].rstrip().splitlines()
        print(f"\n=== FAILED {n}")
        if len(out) > FAILURE_LINES:
            print(f"    ({len(out) - FAILURE_LINES} earlier lines left out)")
        print("\n".join(out[-FAILURE_LINES:]))
    if retried:
        print(f"\nPassed only on the retry ({len(retried)}): each is a fault to find")
        for n in retried:
            print(f"  {n}: {first_failure(first[n][1])}")
    if skipped:
        print(f"\nSkipped ({len(skipped)}):")
        for n in skipped:
            print(f"  {n}: {skip_reason(first[n][1])}")
    if final_failed:
        print(f"\nFailed ({len(final_failed)}):")
        for n in final_failed:
            print(f"  {n}")
    print(f"\ntests: {passed} passed, {len(final_failed)} failed, {len(skipped)} skipped")
    return 1 if final_failed else 0


if __name__ == "__main__":
    sys.exit(main())
