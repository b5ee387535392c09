"""Draws the command-line benchmark's figures; runs in the benchmarks' own environment.

    python plot.py OUT.png < figures.json
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main() -> None:
    figures = json.load(sys.stdin)
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 4.8))
    scale = figures["scale"]
    models = [row["models"] for row in scale]
    for key, label in (("front_end_s", "front end: folder to request"),
                       ("cold_off_s", "evaluate, cold, cache off"),
                       ("cold_empty_s", "evaluate, cold, cache empty"),
                       ("warm_s", "evaluate, warm")):
        left.plot(models, [row[key] for row in scale], marker="o", label=label)
    left.set(xscale="log", yscale="log", xlabel="models", ylabel="CPU seconds",
             title="Generated projects, every rule selected")
    left.grid(True, which="both", alpha=0.3)
    left.legend(fontsize=8)

    rows = [row for row in figures["compared"] if "seconds" in row]
    data = [[s * 1e3 for s in row["seconds"] if s is not None] for row in rows]
    right.boxplot(data, vert=False, showfliers=True)
    right.set_yticks(range(1, len(rows) + 1),
                     [f"{row['tool'].split(' (')[0]} ({row['task']})" for row in rows], fontsize=8)
    right.set(xscale="log", xlabel="CPU milliseconds per file", title="Corpus files, one at a time")
    right.grid(True, axis="x", which="both", alpha=0.3)
    right.invert_yaxis()
    fig.tight_layout()
    fig.savefig(sys.argv[1], dpi=110)
    print(f"plot written to {sys.argv[1]}")


if __name__ == "__main__":
    main()
