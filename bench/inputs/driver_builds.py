"""The driver builds a bench compares and the rest of its words.

    builds, rest = driver_builds(new, words)

`builds` is [("new", NEW)] and, when one of `words` is an executable other than a PDF file,
("old", OLD); `rest` the other words in their order (roads, page counts, an input file).
"""
import os


def driver_builds(new, words):
    builds = [("new", os.path.abspath(new))]
    rest = []
    for word in words:
        if os.path.isfile(word) and os.access(word, os.X_OK) and not word.endswith(".pdf"):
            builds.append(("old", os.path.abspath(word)))
        else:
            rest.append(word)
    return builds, rest
