#!/usr/bin/env python3
"""The example database gives what a planner would believe: built from its object tables by the
headless program and calculated as the main job does (--all, US units, read back by python's
csv module), every example profile has every value (nothing pending, provisional or told in a
message), its annual C factor inside the published range of its practice, its erosivity inside
the published isoerodent range of its climate, its erodibility inside the range of mineral
soils, and a soil loss that its factors account for; the README's figures of the main job are
those it prints. The crops' above-ground biomass is that of their yield through the published
harvest index (read through the erovan2 package).

Sources of the ranges:
- C factors: Wischmeier and Smith, Predicting rainfall erosion losses, Agriculture Handbook 537
  (USDA, 1978), table 5 (soil-loss ratios by crop stage) with the erosion-index distributions of
  the Corn Belt, and table 10 (permanent pasture and meadow); Renard et al., Predicting soil
  erosion by water, Agriculture Handbook 703 (USDA, 1997), chapter 5. Tilled fallow is the unit
  plot (C = 1; one tillage a year leaves it slightly below); continuous corn, conventionally
  tilled with the residue left, 0.15 to 0.45; a corn and winter-wheat rotation under chisel
  tillage 0.08 to 0.30 (also Laflen and Colvin, Transactions of the ASAE 24:605-609, 1981, for
  the chisel-tilled corn); an established grass hay below 0.05.
- Erosivity: the isoerodent map of Agriculture Handbook 703, figure 2-1 (hundreds of
  ft tonf in/(ac h yr)): central Missouri 200 to 275, central Iowa 140 to 200, central North
  Carolina 250 to 350.
- Erodibility: the nomograph of Wischmeier, Johnson and Cross, Journal of Soil and Water
  Conservation 26:189-193 (1971); mineral soils of the United States lie between 0.05 and 0.65
  (t ac h/(hundreds of ac ft tonf in)).
- Harvest index on a dry-matter basis: corn 0.50 (grain at 15.5 % moisture), winter wheat 0.42
  (grain at 13.5 %): Hay, Annals of Applied Biology 126:197-216 (1995)."""
import csv
import io
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "python", "erovan2"))
from automation_support import SOURCE, prepare  # noqa: E402

TABLES = os.path.join(SOURCE, "examples", "database")
# Practice of each example management: (C low, C high).
C_RANGES = {
    "managements\\Example data\\Fallow, one tillage (example)": (0.85, 1.0),
    "managements\\Example data\\Corn, conventional tillage (example)": (0.15, 0.45),
    "managements\\Example data\\Corn and winter wheat, chisel (example)": (0.08, 0.30),
    "managements\\Example data\\Bromegrass hay (example)": (0.0, 0.05),
}
R_RANGES = {
    "climates\\Example data\\Columbia, Missouri (example)": (200, 275),
    "climates\\Example data\\Des Moines, Iowa (example)": (140, 200),
    "climates\\Example data\\Raleigh, North Carolina (example)": (250, 350),
}
K_RANGE = (0.05, 0.65)
# vegetation: (harvest index, grain moisture)
HARVEST_INDEX = {"vegetations\\Example data\\corn, grain (example)": (0.50, 0.155),
                 "vegetations\\Example data\\wheat, winter (example)": (0.42, 0.135)}
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def tables():
    """Each object table's name and its lines by parameter."""
    found = {}
    for file in sorted(os.listdir(TABLES)):
        if not file.endswith(".txt"):
            continue
        lines = {}
        for line in open(os.path.join(TABLES, file)):
            if line.startswith("#") or not line.strip():
                continue
            key, _, rest = line.rstrip("\n").partition(" ")
            lines.setdefault(key, rest)
        found[lines["name"].strip('"')] = lines
    return found


def pointers(text):
    return re.findall(r'"([^"]*)"', text)


def main():
    top = prepare()
    env = {key: value for key, value in os.environ.items() if key != "LD_PRELOAD"}
    database = os.path.join(top, "example.gdb")
    subprocess.run(["bash", os.path.join(SOURCE, "scripts", "example_db.sh"), os.environ["EROVAN2_HEADLESS"], TABLES,
                    database], check=True, capture_output=True, env=env)
    root = os.path.join(top, "root")
    os.makedirs(root)
    job = subprocess.run([os.environ["EROVAN2_HEADLESS"], "/DirRoot=" + root, "/UnitSystem=US", "--database", database,
                          "--all", "--format", "csv"], capture_output=True, text=True, env=env)
    check(job.returncode == 0, "--all exit %d: %s" % (job.returncode, job.stderr))
    rows = {row["profile"]: row for row in csv.DictReader(io.StringIO(job.stdout))}
    objects = tables()
    profiles = [name for name, lines in objects.items() if lines["type"] == "SLOPE"]
    check(sorted(profiles) == sorted(name for name in rows if "\\Example data\\" in name),
          "example profiles %s, rows %s" % (profiles, list(rows)))
    seen = set()
    for name in profiles:
        row = rows.get(name)
        if row is None:
            continue
        lines = objects[name]
        managements = pointers(lines["MAN_PTR"])
        climate = pointers(lines["CLIMATE_PTR"])[0]
        check(row["calculated"] == "yes" and not row["pending"] and not row["provisional"] and not row["messages"],
              "%s: pending %r, provisional %r, messages %r" % (name, row["pending"], row["provisional"], row["messages"]))
        if any(not row[c] for c in ("c", "r_us", "k_us", "ls", "p", "soil_loss_eroding_t_ac_yr")):
            failures.append("%s: a value is missing: %s" % (name, row))
            continue
        c, r, k, ls, p = (float(row[x]) for x in ("c", "r_us", "k_us", "ls", "p"))
        loss = float(row["soil_loss_eroding_t_ac_yr"])
        low, high = (min(C_RANGES[m][0] for m in managements), max(C_RANGES[m][1] for m in managements))
        seen.update(managements)
        check(low <= c <= high, "%s: C %g outside %g to %g" % (name, c, low, high))
        r_low, r_high = R_RANGES[climate]
        check(r_low <= r <= r_high, "%s: R %g outside %g to %g" % (name, r, r_low, r_high))
        check(K_RANGE[0] <= k <= K_RANGE[1], "%s: K %g outside %g to %g" % (name, k, *K_RANGE))
        # The factors are erosivity-weighted averages and the eroding portion may be a part of
        # the profile: the loss stays within a factor of two of their product.
        product = r * k * ls * c * p
        check(product / 2 <= loss <= product * 2, "%s: soil loss %g, R K LS C P %g" % (name, loss, product))
        check(float(row["sediment_delivery_t_ac_yr"]) <= loss + 1e-9, "%s: delivery above the loss" % name)
    check(seen == set(C_RANGES), "managements without a profile: %s" % (set(C_RANGES) - seen))

    # The README's figures of the main job are those the main job prints.
    corn = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"
    si = subprocess.run([os.environ["EROVAN2_HEADLESS"], "/DirRoot=" + root, "--database", database, "--profile", corn],
                        capture_output=True, text=True, env=env).stdout
    shown = {label: re.search(r"^  %s +(\S+)" % re.escape(label), si, re.M) for label in
             ("soil loss of the eroding portion", "length of the eroding portion", "sediment delivery",
              "C (cover-management)")}
    readme = " ".join(open(os.path.join(SOURCE, "README.md")).read().split())
    said = re.search(r"a soil loss of (\S+) t/ha/yr over the whole (\S+) m, all of it delivered, with C (\S+) "
                     r"\((\S+) t/ac/yr in US units\)", readme)
    figures = [m.group(1) if m else None for m in shown.values()]
    check(said and [said.group(1), said.group(2), said.group(1), said.group(3)] == figures and
          said.group(4) == rows.get(corn, {}).get("soil_loss_eroding_t_ac_yr"),
          "README figures %s, the main job %s, US %s" % (said.groups() if said else None, figures,
                                                         rows.get(corn, {}).get("soil_loss_eroding_t_ac_yr")))

    # The above-ground biomass of the normal yield is the yield's dry grain over the harvest index.
    shutil.copy(database, os.path.join(root, "quelm.gdb"))
    sys.path.insert(0, os.path.join(SOURCE, "python"))
    import erovan2
    app = erovan2.Application("/DirRoot=" + root, "/UnitSystem=US")
    for vegetation, (index, moisture) in HARVEST_INDEX.items():
        lines = objects[vegetation]
        grain = float(lines["VEG_NUM_HARV_UNITS"].split()[1]) * float(lines["VEG_MASS_PER_HARV_UNIT"].split()[1])
        want = grain * (1 - moisture) / index
        got = float(app.GetAttrValue(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0) or "nan")
        check(abs(got - want) <= 0.01 * want, "%s: biomass %g lb/ac, the harvest index gives %g" % (vegetation, got, want))

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
