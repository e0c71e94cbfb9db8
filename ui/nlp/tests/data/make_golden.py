#!/usr/bin/env python3
"""Writes the phrases of the recognizer's golden file and, given the built tool, the file itself.

    ui/nlp/tests/data/make_golden.py <path of nlp_recognize>

The phrases are every string literal of the recognizer's tests and benchmark, the benchmark's task
titles with each of its date expressions, and phrases combined from the vocabulary by a seeded
generator. Each phrase is recognized under every option set below with the reference time
2024-05-15T10:00:00 in Europe/Berlin, as the tests pin it. Only regenerate the file when a change
of results is intended, and review the difference.
"""
import json
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NLP = os.path.dirname(os.path.dirname(HERE))
REFERENCE = "2024-05-15T10:00:00"
# (option bits, inclusive end) as the application and the tests build recognizers.
OPTION_SETS = [(0, False), (0x100000, False), (0x1000000, True)]

LITERAL = re.compile(r'u"((?:[^"\\]|\\.)*)"(?:_qs|_s)?')


def literals(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for m in LITERAL.finditer(text):
        s = m.group(1)
        if "\\" in s or not s.strip() or len(s) > 120:
            continue
        found.append(s)
    return found


def bench_titles():
    text = open(os.path.join(NLP, "bench", "nlp_recognition_bench.cpp"), encoding="utf-8").read()
    tasks_block = text[text.index("const QStringList tasks"):text.index("const QStringList dates")]
    dates_block = text[text.index("const QStringList dates"):text.index("QStringList titles;")]
    tasks = LITERAL.findall(tasks_block)
    dates = LITERAL.findall(dates_block)
    return tasks + [t + " " + d for t in tasks for d in dates]


def generated(count, seed):
    rng = random.Random(seed)
    numbers = [str(n) for n in range(0, 32)] + ["one", "two", "three", "four", "five", "six", "seven",
               "eight", "nine", "ten", "eleven", "twelve", "twenty", "thirty", "a", "an", "half an"]
    ordinals = ["1st", "2nd", "3rd", "4th", "5th", "10th", "15th", "20th", "21st", "22nd", "23rd", "30th",
                "31st", "first", "second", "third", "fourth", "last", "twentieth"]
    weekdays = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "mon",
                "tue", "wed", "thu", "fri", "sat", "sun", "mondays", "fridays"]
    months = ["january", "february", "march", "april", "may", "june", "july", "august", "september",
              "october", "november", "december", "jan", "feb", "mar", "apr", "jun", "jul", "aug", "sep",
              "sept", "oct", "nov", "dec"]
    parts = ["morning", "afternoon", "evening", "night", "noon", "midnight", "tonight", "lunch",
             "lunchtime", "dinner", "breakfast", "eod", "end of day", "midday"]
    units = ["day", "days", "week", "weeks", "month", "months", "year", "years", "hour", "hours",
             "minute", "minutes", "weekend", "weekday", "weekdays", "business days", "quarter", "decade"]
    rel = ["next", "last", "this", "every", "coming", "previous", "the next", "the last"]
    times = ["5pm", "9am", "10:30", "17:45", "12pm", "12am", "noon", "3 pm", "7.30pm", "11", "8 o'clock",
             "half past 4", "quarter to 6", "6:15am", "23:59", "0:00"]
    days = ["today", "tomorrow", "yesterday", "the day after tomorrow", "day before yesterday", "now"]
    years = ["2023", "2024", "2025", "2030", "'24", "1999"]
    subjects = ["call mom", "buy milk", "send report", "meeting", "dentist", "pay rent", "gym", "review",
                "", "remind me to water plants", "flight"]

    def pick(xs):
        return xs[rng.randrange(len(xs))]

    templates = [
        lambda: f"{pick(rel)} {pick(weekdays)}",
        lambda: f"{pick(rel)} {pick(units)}",
        lambda: f"in {pick(numbers)} {pick(units)}",
        lambda: f"{pick(numbers)} {pick(units)} ago",
        lambda: f"{pick(numbers)} {pick(units)} from now",
        lambda: f"{pick(numbers)} {pick(units)} later",
        lambda: f"{pick(months)} {pick(ordinals)}",
        lambda: f"{pick(ordinals)} of {pick(months)}",
        lambda: f"{pick(months)} {pick(numbers)} {pick(years)}",
        lambda: f"{pick(days)} at {pick(times)}",
        lambda: f"{pick(weekdays)} {pick(parts)}",
        lambda: f"{pick(days)} {pick(parts)}",
        lambda: f"in the {pick(parts)}",
        lambda: f"{pick(weekdays)} at {pick(times)}",
        lambda: f"from {pick(times)} to {pick(times)}",
        lambda: f"between {pick(times)} and {pick(times)}",
        lambda: f"{pick(days)} {pick(times)}-{pick(times)}",
        lambda: f"from {pick(weekdays)} to {pick(weekdays)}",
        lambda: f"from {pick(months)} to {pick(months)}",
        lambda: f"every {pick(numbers)} {pick(units)}",
        lambda: f"every {pick(weekdays)} at {pick(times)}",
        lambda: f"every {pick(parts)}",
        lambda: f"rest of the {pick(units)}",
        lambda: f"early {pick(rel)} {pick(units)}",
        lambda: f"late {pick(days)}",
        lambda: f"by {pick(weekdays)}",
        lambda: f"before {pick(times)}",
        lambda: f"after {pick(days)}",
        lambda: f"the {pick(ordinals)} {pick(weekdays)} of {pick(months)}",
        lambda: f"{pick(ordinals)} week of {pick(months)}",
        lambda: f"q{rng.randrange(1, 5)} {pick(years)}",
        lambda: f"{pick(rel)} {pick(numbers)} {pick(units)}",
        lambda: f"within {pick(numbers)} {pick(units)}",
        lambda: f"{pick(months)} {pick(years)}",
        lambda: f"{rng.randrange(1, 13)}/{rng.randrange(1, 32)}",
        lambda: f"{rng.randrange(1, 13)}/{rng.randrange(1, 32)}/{pick(years)}",
        lambda: f"{pick(years)}-{rng.randrange(1, 13):02d}-{rng.randrange(1, 32):02d}",
        lambda: f"{pick(times)} {pick(days)}",
        lambda: f"{pick(weekdays)} {pick(months)} {pick(ordinals)} at {pick(times)}",
        lambda: f"{pick(numbers)} {pick(units)} and {pick(numbers)} {pick(units)}",
    ]
    phrases = []
    for _ in range(count):
        phrase = pick(templates)()
        subject = pick(subjects)
        r = rng.randrange(3)
        if subject and r == 0:
            phrase = f"{subject} {phrase}"
        elif subject and r == 1:
            phrase = f"{phrase} {subject}"
        if rng.randrange(8) == 0:
            phrase = phrase.upper() if rng.randrange(2) else phrase.title()
        phrases.append(phrase)
    return phrases


def phrases():
    seen = set()
    ordered = []
    sources = []
    for name in sorted(os.listdir(os.path.join(NLP, "tests"))):
        if name.endswith("_test.cpp"):
            sources += literals(os.path.join(NLP, "tests", name))
    sources += bench_titles()
    sources += generated(2500, 20241217)
    for p in sources:
        if p not in seen:
            seen.add(p)
            ordered.append(p)
    return ordered


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    all_phrases = phrases()
    env = dict(os.environ, TZ="Europe/Berlin")
    out = []
    for bits, inclusive in OPTION_SETS:
        args = [tool, "--lines", "--reference", REFERENCE, "--options", str(bits)]
        if inclusive:
            args.append("--inclusive-end")
        run = subprocess.run(args, input="\n".join(all_phrases) + "\n", capture_output=True, text=True,
                             env=env, check=True)
        lines = run.stdout.splitlines()
        assert len(lines) == len(all_phrases), (len(lines), len(all_phrases))
        for phrase, line in zip(all_phrases, lines):
            entry = json.loads(line)
            assert entry["phrase"] == phrase
            out.append(json.dumps({"options": bits, "inclusiveEnd": inclusive, "phrase": phrase,
                                   "results": entry["results"]}, ensure_ascii=False, separators=(",", ":")))
    with open(os.path.join(HERE, "golden_recognitions.jsonl"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print(f"{len(all_phrases)} phrases, {len(out)} recognitions")


if __name__ == "__main__":
    main()
