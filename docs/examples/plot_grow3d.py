#!/usr/bin/env python3
"""Plots the table of docs/examples/grow3d.toml: the mean number of live
cells after the run (or at extinction) for every rule table, one bar group per
retain set, one bar per create set, the four seeds as dots.

usage: python3 plot_grow3d.py grow3d.csv grow3d.png   (needs python3-matplotlib)
"""
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main(table, picture):
    runs = defaultdict(list)
    retains, creates = [], []
    with open(table, newline="") as f:
        for row in csv.DictReader(f):
            key = (row["retain"], row["create"])
            runs[key].append(int(row["final_live"]))
            if row["retain"] not in retains:
                retains.append(row["retain"])
            if row["create"] not in creates:
                creates.append(row["create"])

    fig, ax = plt.subplots(figsize=(8, 4.5), dpi=100)
    width = 0.8 / len(creates)
    colours = plt.cm.viridis([i / max(1, len(creates) - 1) for i in range(len(creates))])
    for c, create in enumerate(creates):
        xs, means = [], []
        for r, retain in enumerate(retains):
            values = runs[(retain, create)]
            x = r + (c - (len(creates) - 1) / 2) * width
            xs.append(x)
            means.append(sum(values) / len(values))
            ax.scatter([x] * len(values), values, s=10, color="black", zorder=3)
        ax.bar(xs, means, width * 0.9, color=colours[c], label="create " + create)
    ax.set_xticks(range(len(retains)))
    ax.set_xticklabels(["retain " + r for r in retains])
    ax.set_ylabel("live cells after 60 generations")
    ax.set_title("Which 3-D rules grow? 1000 random cells in a 25\u00b3 universe, 4 seeds each")
    ax.legend(ncol=len(creates), fontsize="small", loc="upper center", bbox_to_anchor=(0.5, -0.1))
    fig.tight_layout()
    fig.savefig(picture)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
