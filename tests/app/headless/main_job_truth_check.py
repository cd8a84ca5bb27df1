"""The main job loses nothing and tells the truth, run as a user runs it on a copy of the example
database: a profile given as object XML (exported with the sqlite3 client) leaves the database's
records and every stored profile's numbers as they were, and beside its stored namesake gives a
result of its own; a profile without its climate, soil or management is not calculated and
fails the run; a failed --build-database leaves the database it would replace untouched; the
table builder refuses numbers that are not numbers and entry numbers beyond any list at their
file and line; the report follows /UnitSystem (the SI values are the US values times the
published factors, the table text is rebuilt here from the JSON values), shows the eroding
portion, the deposition and the delivery, gives every no value its reason, leaves out
profiles\\default and shows messages as text; the command line takes the getopt_long forms; the
worked example of docs/profiles.md builds and calculates."""
import csv
import glob
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HEADLESS = os.environ["EROVAN2_HEADLESS"]
EXAMPLE = os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb")
TABLES = os.path.join(os.environ["EROVAN2_SOURCE_DIR"], "examples", "database")
SANDY = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)"
CORN = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"
# US to SI factors of the published unit table: t/ac/yr to t/ha/yr, ft to m, and the erosivity
# and erodibility of the US customary to the SI units.
TO_SI = {"t_ac_yr": ("t_ha_yr", 1 / 0.4460899246900299), "ft": ("m", 0.3048), "r_us": ("r_si", 17.02),
         "k_us": ("k_si", 0.1317)}
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


class Run:
    def __init__(self, process):
        self.status, self.out, self.err = process.returncode, process.stdout, process.stderr


def headless(*args):
    env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))
    env.pop("LD_PRELOAD", None)
    return Run(subprocess.run([HEADLESS] + list(args), capture_output=True, text=True, env=env))


def sql(database, statement):
    return subprocess.run(["sqlite3", database, statement], capture_output=True, text=True, check=True).stdout


def object_count(database):
    """Every record of every table the sqlite3 client sees."""
    tables = sql(database, "SELECT name FROM sqlite_master WHERE type = 'table'").split()
    return sum(int(sql(database, "SELECT count(*) FROM \"%s\"" % t)) for t in tables if not t.startswith("sqlite_"))


def all_rows(database, *switches):
    """Every profile's row of --all as csv reads it, without the time taken."""
    run = headless(*switches, "--database", database, "--all", "--format", "csv")
    rows = list(csv.DictReader(io.StringIO(run.out)))
    for row in rows:
        row.pop("seconds")
    return run, rows


def by_profile(rows):
    return {row["profile"]: row for row in rows}


def shown_number(value):
    return "%.4g" % value


def expected_table(row, system):
    """The table of one calculated profile rebuilt from its JSON object."""
    tons = "t/ha/yr" if system == "SI" else "t/ac/yr"
    length = "m" if system == "SI" else "ft"
    r_unit, k_unit = (("MJ mm/(ha h yr)", "t ha h/(ha MJ mm)") if system == "SI" else
                      ("hundreds of ft tonf in/(ac h yr)", "t ac h/(hundreds of ac ft tonf in)"))
    suffix = {"t": tons.replace("/", "_"), "l": length, "r": "si" if system == "SI" else "us"}
    items = [("soil loss of the eroding portion", "soil_loss_eroding_" + suffix["t"], tons),
             ("length of the eroding portion", "eroding_length_" + suffix["l"], length),
             ("deposition", "deposition_" + suffix["t"], tons),
             ("length of the depositing portion", "deposition_length_" + suffix["l"], length),
             ("sediment delivery", "sediment_delivery_" + suffix["t"], tons),
             ("R (erosivity)", "r_" + suffix["r"], r_unit), ("K (erodibility)", "k_" + suffix["r"], k_unit),
             ("LS (length-steepness)", "ls", ""), ("C (cover-management)", "c", ""), ("P (support practice)", "p", "")]
    lines = ["profile: " + row["profile"]]
    for label, column, unit in items:
        value = row[column]
        if value is None:
            shown = "no value (%s)" % row["pending"][column]
        else:
            shown = (shown_number(value) + " " + unit).rstrip()
            if column in row["provisional"]:
                shown += " (provisional)"
        lines.append("  %-34s %s" % (label, shown))
    if row["provisional"]:
        lines.append("  provisional: " + next(iter(row["provisional"].values())))
    return lines


def main():
    top = tempfile.mkdtemp(prefix="erovan2-truth-")
    try:
        for name in ("home", "tmp", "config"):
            os.makedirs(os.path.join(top, name))
        os.environ.update(HOME=os.path.join(top, "home"), TMPDIR=os.path.join(top, "tmp"),
                          XDG_DATA_HOME=os.path.join(top, "data"), XDG_CONFIG_HOME=os.path.join(top, "config"),
                          EROVAN2_REGISTRY=os.path.join(top, "registry"))
        run_checks(top)
    finally:
        shutil.rmtree(top, True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def run_checks(top):
    database = os.path.join(top, "x.gdb")
    shutil.copy(EXAMPLE, database)
    stored = int(sql(database, "SELECT count(*) FROM profiles"))
    count = object_count(database)
    before_run, before = all_rows(database, "/UnitSystem=US")
    check(before_run.status == 0, "--all exit %d: %s" % (before_run.status, before_run.err))
    names = [row["profile"] for row in before]
    check(len(names) == stored - 1 and "profiles\\default" not in names,
          "--all gave %s of %d stored profiles" % (names, stored))

    # A profile exported as object XML, alone, beside its stored twin and twice: nothing stored
    # changes, and each result is labelled by what was given.
    corn_xml = os.path.join(top, "corn.xml")
    with open(corn_xml, "w") as out:
        out.write(sql(database, "SELECT data FROM profiles WHERE name LIKE 'Corn, silt%'"))
    job = headless("/UnitSystem=US", "--database", database, "--profile", corn_xml, "--profile", CORN,
                   "--profile=" + corn_xml, "--format", "json")
    check(job.status == 0, "XML profile run exit %d: %s" % (job.status, job.err))
    rows = json.loads(job.out) if job.out else []
    check([r["profile"] for r in rows] == [corn_xml, CORN, corn_xml], "XML run labels: %s" % [r["profile"] for r in rows])
    same = len(rows) == 3 and all(rows[0][k] == rows[i][k] for i in (1, 2) for k in rows[0] if k not in ("profile", "seconds"))
    check(same and rows[0]["soil_loss_eroding_t_ac_yr"] == 22.43, "XML and stored results differ: %s" % rows)
    after_run, after = all_rows(database, "/UnitSystem=US")
    check(object_count(database) == count, "records %d before, %d after the XML runs" % (count, object_count(database)))
    check(after == before, "profiles' numbers changed:\n%s\n%s" % (before, after))

    # Missing inputs: no database, an empty stored profile, the default profile.
    job = headless("--profile", corn_xml)
    check(job.status == 1 and "not calculated: the climate 'climates\\Example data\\Columbia, Missouri (example)'" in job.out
          and "run failed;" in job.out, "XML profile without a database: %d %s" % (job.status, job.out))
    empty = os.path.join(top, "empty.gdb")
    shutil.copy(EXAMPLE, empty)
    sql(empty, "INSERT INTO profiles (path, name, data) VALUES ('profiles\\Mine', 'empty', '<Obj></Obj>')")
    job = headless("--database", empty, "--profile", "profiles\\Mine\\empty", "--profile", "profiles\\default",
                   "--format", "csv")
    rows = list(csv.DictReader(io.StringIO(job.out)))
    check(job.status == 1 and len(rows) == 2 and all(r["calculated"] == "no" and "it has no climate" in r["pending"]
                                                      and not r["soil_loss_eroding_t_ha_yr"] for r in rows),
          "empty and default profiles: %d %s" % (job.status, rows))
    broken = os.path.join(top, "broken.gdb")
    shutil.copy(EXAMPLE, broken)
    sql(broken, "UPDATE profiles SET data = '<Obj><Filename>broken' WHERE name LIKE 'Corn, silt%'")
    job = headless("--database", broken, "--profile", CORN, "--format", "json")
    rows = json.loads(job.out) if job.out else []
    check(job.status == 1 and [(r["profile"], r["calculated"], r["soil_loss_eroding_t_ha_yr"]) for r in rows] == [(CORN, False, None)]
          and rows[0]["error"].startswith("cannot open " + CORN + ": "), "a record that cannot be read: %d %s" % (job.status, rows))
    job = headless("--database", database, "--profile", "profiles\\no such", "--profile", CORN)
    check(job.status == 1 and "not calculated: cannot open profiles\\no such: " in job.out and "1 of 2 profile(s) not calculated" in job.out,
          "a missing profile among others: %d %s" % (job.status, job.out))

    # The report in both systems: SI is US times the published factors; the table is the text
    # rebuilt from the JSON values; the eroding portion, deposition and delivery of the
    # two-soil profile; every no value with its reason.
    reports = {}
    for system in ("US", "SI"):
        job = headless("/UnitSystem=" + system, "--database", database, "--profile", SANDY, "--profile", CORN,
                       "--format", "json")
        reports[system] = json.loads(job.out)
        table = headless("/UnitSystem=" + system, "--database", database, "--profile", SANDY, "--profile", CORN)
        lines = table.out.splitlines()
        for row in reports[system]:
            want = expected_table(row, system)
            start = lines.index(want[0]) if want[0] in lines else -1
            check(start >= 0 and lines[start:start + len(want)] == want,
                  "%s table:\n%s\nexpected:\n%s" % (system, table.out, "\n".join(want)))
        check(lines[1].startswith("units: " + system + " (t/"), "%s units line: %s" % (system, lines[1:2]))
        check(any(l.startswith("The factors are erosivity-weighted averages") for l in lines), "no factors line")
    us, si = reports["US"][0], reports["SI"][0]
    check((us["soil_loss_eroding_t_ac_yr"], us["eroding_length_ft"], us["deposition_t_ac_yr"],
           us["deposition_length_ft"], us["sediment_delivery_t_ac_yr"]) == (13.94, 150, 6.629, 100, 5.715),
          "two-soil profile: %s" % us)
    for column, value in us.items():
        for stem, (si_stem, factor) in TO_SI.items():
            if column.endswith(stem) and value is not None:
                si_value = si[column[: -len(stem)] + si_stem]
                check(abs(si_value - value * factor) <= 0.0006 * abs(value * factor),
                      "%s: US %s, SI %s, factor %s" % (column, value, si_value, factor))
    for report in reports.values():
        for row in report:
            nulls = [k for k, v in row.items() if v is None and k != "seconds"]
            check(all(row["pending"].get(k) for k in nulls), "no value without a reason: %s" % row)
    check(not us["pending"], "the two-soil profile, which allows net factors, leaves values pending: %s" % us["pending"])
    # The same profile with net factors of several segments switched off gives no K, and says why.
    sandy_xml = os.path.join(top, "sandy.xml")
    with open(sandy_xml, "w") as out:
        out.write(sql(database, "SELECT data FROM profiles WHERE name LIKE 'Corn, sandy%'").replace(
            "<Name>ALLOW_NET_VALS_FOR_SEGMENTS</Name><Data>Yes</Data>",
            "<Name>ALLOW_NET_VALS_FOR_SEGMENTS</Name><Data>No</Data>"))
    job = headless("/UnitSystem=US", "--database", database, "--profile", sandy_xml, "--format", "json")
    off = json.loads(job.out)[0]["pending"] if job.status == 0 and job.out else {}
    check("ALLOW_NET_VALS_FOR_SEGMENTS" in off.get("k_us", ""), "K of two segments: %s" % off)
    # While the catalog gives the residue's decomposition limit no function, what rests on it
    # says so.
    listed = [line for path in glob.glob(os.path.join(os.environ["EROVAN2_SOURCE_DIR"], "science", "**", "*.xml"),
                                         recursive=True)
              for line in open(path) if 'Name="SEG_SIM_DAY_DECOMP_LIMIT"' in line]
    if listed and not any(" Fn=" in line for line in listed):
        corn = reports["US"][1]
        check("SEG_SIM_DAY_DECOMP_LIMIT" in corn["provisional"].get("soil_loss_eroding_t_ac_yr", ""),
              "the soil loss resting on a stored decomposition limit is not marked: %s" % corn["provisional"])

    # Messages are titles, not keys.
    job = headless("--database", database, "--profile", corn_xml.replace("corn", "none"))
    check(job.status == 1 and "Could not open the file" in job.out, "missing XML file: %s" % job.out)
    check(not any("message: " in l and "(" in l.split("message: ", 1)[1].split(" ")[0] for l in job.out.splitlines()),
          "a raw key among the messages: %s" % job.out)

    check_build(top, database)
    check_command_line(database)


def check_build(top, database):
    """A failed build keeps the database it would replace; bad numbers and entry numbers stop
    at their line."""
    target = os.path.join(top, "my.gdb")
    shutil.copy(database, target)
    with open(target, "rb") as original:
        kept = original.read()
    cases = [("soil-loam.txt", "SOIL_PTR", "SOIL_PTR \"soils\\Example data\\No such soil\"", "profile-corn-silt-loam.txt",
              "refused by SOIL_PTR"),
             ("topo", "TOPO_HORIZ", "TOPO_HORIZ U_FOOT fifty", "profile-corn-silt-loam.txt", "'fifty' of TOPO_HORIZ is not a number"),
             ("path", None, "SINGLE_STORM_EROSIVITY_PTR[99999999999].SINGLE_STORM_MODEL_CHOICE x",
              "profile-corn-silt-loam.txt", "bad parameter path"),
             ("limit", "TOPO_HORIZ", "TOPO_HORIZ U_FOOT -150", "profile-corn-silt-loam.txt", "outside the limits"),
             ("empty", None, '"" U_YEARS 1', "profile-corn-silt-loam.txt", "a row names no parameter")]
    for name, replaced, line, table, reason in cases:
        folder = os.path.join(top, "tables-" + name.split(".")[0])
        shutil.copytree(TABLES, folder)
        path = os.path.join(folder, table)
        with open(path) as text:
            lines = text.read().splitlines()
        number = next((i for i, l in enumerate(lines) if replaced and l.startswith(replaced + " ")), None)
        if number is None:
            lines.append(line)
            number = len(lines) - 1
        else:
            lines[number] = line
        with open(path, "w") as text:
            text.write("\n".join(lines) + "\n")
        job = headless("--build-database", folder, target)
        check(job.status == 1 and "%s:%d: " % (table, number + 1) in job.err and reason in job.err,
              "%s: build exit %d, %s" % (name, job.status, job.err))
        with open(target, "rb") as after:
            check(after.read() == kept, "%s: the failed build changed %s" % (name, target))
        check(sorted(os.listdir(top)).count("my.gdb") == 1 and not [f for f in os.listdir(top) if "building" in f],
              "%s: the build left files: %s" % (name, os.listdir(top)))
    # Every text that is not one whole number in the C locale, each in a table of its own.
    folder = os.path.join(top, "tables-texts")
    shutil.copytree(TABLES, folder)
    texts = ["abc", "fifty", "nan", "NaN", "inf", "-inf", "1e999", "0x10", "5abc", "12%", "1_000", "3e", "28,5", ""]
    for n, text in enumerate(texts):
        with open(os.path.join(folder, "bad-%02d.txt" % n), "w") as out:
            out.write('type SLOPE\nname "profiles\\Bad\\%d"\nTOPO_LAYER 1\nTOPO_STEEP U_PERCENT_SLOPE "%s"\n' % (n, text))
    job = headless("--build-database", folder, target)
    check(job.status == 1, "bad number texts: build exit %d" % job.status)
    for n, text in enumerate(texts):
        check("bad-%02d.txt:4: value 1 '%s' of TOPO_STEEP is not a number" % (n, text) in job.err,
              "the text '%s' is not refused at its line: %s" % (text, job.err))
    with open(target, "rb") as after:
        check(after.read() == kept, "the failed build of bad texts changed %s" % target)

    job = headless("--build-database", TABLES, target)
    check(job.status == 0 and object_count(target) == object_count(EXAMPLE), "the good build: %s" % job.err)

    # The worked example of docs/profiles.md builds and calculates as the page says.
    with open(os.path.join(os.environ["EROVAN2_SOURCE_DIR"], "docs", "profiles.md")) as page:
        blocks = re.findall(r"```\n(.*?)```", page.read(), re.S)
    table = next((b for b in blocks if "\ntype SLOPE\n" in b), "")
    commands = next((b for b in blocks if "--build-database" in b), "")
    name = re.search(r"--profile '([^']+)'", commands)
    folder = os.path.join(top, "my-tables")
    shutil.copytree(TABLES, folder)
    with open(os.path.join(folder, "my-field.txt"), "w") as out:
        out.write(table)
    mine = os.path.join(top, "mine.gdb")
    job = headless("--build-database", folder, mine)
    check(job.status == 0 and name, "the page's example does not build: %s" % job.err)
    job = headless("/UnitSystem=US", "--database", mine, "--profile", name.group(1) if name else "", "--format", "json")
    rows = json.loads(job.out) if job.status == 0 else []
    check(len(rows) == 1 and rows[0]["calculated"] and not rows[0]["messages"] and rows[0]["soil_loss_eroding_t_ac_yr"] > 0,
          "the page's example does not calculate: %s %s" % (job.out, job.err))


def check_command_line(database):
    """getopt_long forms, -h, a missing value, the hint for --all without a database."""
    job = headless("--database=" + database, "--profile=" + CORN, "--format=csv")
    check(job.status == 0 and job.out.startswith("profile,calculated,"), "--name=VALUE forms: %s" % job.err)
    job = headless("-h")
    check(job.status == 0 and "--build-database" in job.out and "do not multiply to the soil loss" in job.out,
          "-h: %s" % job.out)
    for args, text in ((["--database", database, "--profile"], "missing value for --profile"),
                       (["--all"], "--all calculates the profiles of a database: give it with --database FILE"),
                       (["--format=xml", "--all"], "no format 'xml'"),
                       (["--bogus"], "unknown argument '--bogus'")):
        job = headless(*args)
        check(job.status == 2 and text in job.err and not job.out, "%s: %d %s" % (args, job.status, job.err))


if __name__ == "__main__":
    sys.exit(main())
