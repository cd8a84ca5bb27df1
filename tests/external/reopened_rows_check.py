"""A profile of a copy of the example database, saved, closed and opened again through the
automation package, takes a management, a soil and a topography row exactly as the profile
opened before the save does: the object XML of the whole slope with its calculated values is
the same, and every parameter the layer dimensions has the new row. Each road and row runs in
a process of its own, on a copy of its own."""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python", "erovan2"))
from automation_support import SOURCE, prepare  # noqa: E402

PROFILE = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)"
INSERTS = (("MAN_LAYER", 1), ("SOIL_LAYER", 1), ("TOPO_LAYER", 2))
# The slope's single rock cover comes out as the table's common value or as no value by the
# order in which its triggers happen to run the table, on any profile: it is left out.
SINGLE_ROCK_COVER = re.compile(r"<Flt><Name>SIMPLE_ROCK_COVER</Name>.*?</Flt>")
FOLLOWERS = {"MAN_LAYER": ("MAN_HORIZ", "MAN_PTR"), "SOIL_LAYER": ("SOIL_HORIZ", "SOIL_PTR"),
             "TOPO_LAYER": ("TOPO_HORIZ", "TOPO_STEEP", "TOPO_VERT", "TOPO_HYPOT")}


def run_case(database, root, reopen, layer, index, xml):
    """Prints the sizes of the layer, its parameters and the segments, then the soil loss."""
    sys.path.insert(0, os.path.join(SOURCE, "python"))
    import erovan2
    session = erovan2.Orvix("/DirRoot=" + root, "/UnitSystem=US")
    if not session.Database.Open(database):
        sys.exit("no database")
    profile = session.Files.Open(PROFILE, 0)
    if profile.GetAttrValue("SLOPE_SOIL_LOSS", 0) is None:
        sys.exit("no soil loss")
    if reopen:
        profile.Save()
        profile.Close()
        profile = session.Files.Open(PROFILE, 0)
    if profile.SetAttrValue(layer, "#INSERT", index) != 1:
        sys.exit("the insert was refused")
    names = (layer,) + FOLLOWERS[layer] + ("SEGMENT", "SEG_HYPOT", "SEG_SOIL_LAYER", "SEG_MAN_LAYER")
    print(" ".join("%s=%d" % (name, profile.GetAttrSize(name)) for name in names))
    print(profile.GetAttrValue("SLOPE_SOIL_LOSS", 0))
    profile.SaveAsEx("#XML:" + xml, 0x20)
    sys.stdout.flush()
    os._exit(0)


def main():
    if len(sys.argv) == 8 and sys.argv[1] == "--case":
        run_case(sys.argv[2], sys.argv[3], sys.argv[4] == "reopened", sys.argv[5], int(sys.argv[6]), sys.argv[7])
    top = prepare()
    failures = []
    for layer, index in INSERTS:
        seen = {}
        for road in ("opened", "reopened"):
            name = "%s-%s" % (layer, road)
            database = os.path.join(top, name + ".gdb")
            shutil.copy(os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb"), database)
            root = os.path.join(top, name + "-root")
            os.makedirs(root)
            xml = os.path.join(top, name + ".xml")
            done = subprocess.run([sys.executable, os.path.abspath(__file__), "--case", database, root, road, layer,
                                   str(index), xml], capture_output=True, text=True)
            lines = done.stdout.split("\n")
            if done.returncode != 0 or len(lines) < 2 or not os.path.exists(xml):
                sys.exit("%s: %s %s" % (name, done.stdout, done.stderr[-2000:]))
            with open(xml, encoding="utf-8", errors="surrogateescape") as text:
                seen[road] = (lines[0], lines[1], SINGLE_ROCK_COVER.sub("", text.read()))
        sizes = dict(item.split("=") for item in seen["reopened"][0].split())
        for follower in FOLLOWERS[layer]:
            if sizes[follower] != sizes[layer]:
                failures.append("%s: %s has %s rows, the layer %s" % (layer, follower, sizes[follower], sizes[layer]))
        for segment in ("SEG_HYPOT", "SEG_SOIL_LAYER", "SEG_MAN_LAYER"):
            if sizes[segment] != sizes["SEGMENT"]:
                failures.append("%s: %s has %s rows, SEGMENT %s" % (layer, segment, sizes[segment], sizes["SEGMENT"]))
        loss = float(seen["reopened"][1])
        if not 0 < loss < 100:
            failures.append("%s: soil loss %s after the reopen" % (layer, loss))
        if seen["opened"] != seen["reopened"]:
            failures.append("%s: the reopened profile differs: %s / %s" % (layer, seen["opened"][:2], seen["reopened"][:2]))
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
