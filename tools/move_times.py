#!/usr/bin/env python3
"""The time each engine of a uci_match run took a move, after the openings.

    tools/move_times.py DIR SUMMARY

DIR is the match's -o directory (its games.pgn), SUMMARY the match's own
output, whose "game N: WHITE - BLACK" lines name the engines by their labels
(two builds of the engine have the same name in the games). Prints, for each
engine, how many moves it made, the median, the quartiles and the mean of
their times in seconds, as the match's clock measured them.
"""
import re
import statistics
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: " + __doc__.strip().splitlines()[2].strip())
    directory, summary = sys.argv[1], sys.argv[2]
    labels = {}
    with open(summary) as f:
        for line in f:
            m = re.match(r'game (\d+): (\S+) - (\S+) ', line)
            if m:
                labels[int(m.group(1))] = (m.group(2), m.group(3))
    with open(directory + '/games.pgn') as f:
        games = re.split(r'\n(?=\[Event )', f.read())
    times = {}
    for game in games:
        round_tag = re.search(r'\[Round "(\d+)"\]', game)
        if not round_tag or int(round_tag.group(1)) not in labels:
            continue
        names = labels[int(round_tag.group(1))]
        ply, started = 0, False
        # A move's comment follows it; the first engine move's comes after
        # "end of the opening".
        for token in re.findall(r'\{[^}]*\}|\S+', game[game.find('\n\n'):]):
            if token.startswith('{'):
                if 'end of the opening' in token:
                    started = True
                    continue
                m = re.search(r'([0-9.]+)s\}', token)
                if m and started:
                    times.setdefault(names[(ply - 1) % 2], []).append(float(m.group(1)))
            elif not re.match(r'^\d+\.+$', token) and token not in ('1-0', '0-1', '1/2-1/2', '*'):
                ply += 1
    for name, spent in sorted(times.items()):
        quartiles = statistics.quantiles(spent, n=4)
        print(f"{name:24s} moves {len(spent):6d}  median {statistics.median(spent):.3f}  "
              f"quartiles {quartiles[0]:.3f} {quartiles[2]:.3f}  mean {statistics.mean(spent):.3f}")


if __name__ == '__main__':
    main()
