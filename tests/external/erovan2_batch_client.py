#!/usr/bin/env python3
"""A user's batch script over the installed erovan2 package: opens a database, finds its soils
and sets each named one's clay content, saving every file. Arguments: the data root, the
database and name=clay pairs. Prints where the package and the library came from."""
import sys

import erovan2
from erovan2 import _lib


def main(root, database, pairs):
    wanted = dict(pair.split("=", 1) for pair in pairs)
    with erovan2.Orvix("/DirRoot=" + root) as orvix:
        print("package", erovan2.__file__)
        print("library", _lib.lib()._name)
        if not orvix.Database.Open(database):
            print("database did not open:", erovan2.last_error())
            return 1
        done = 0
        for i in range(orvix.Database.Find("soils\\", 1)):
            name = orvix.Database.FindItem(i)
            clay = wanted.get(name.split("\\")[-1])
            if clay is None:
                continue
            with orvix.Files.Open(name, 0) as soil:
                if soil.SetAttrValue("CLAY", clay, 0) != 1:
                    print("not set:", name, erovan2.last_error())
                    return 1
                soil.Save()
            done += 1
        print("saved", done)
        return 0 if done == len(wanted) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
