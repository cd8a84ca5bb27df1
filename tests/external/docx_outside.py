#!/usr/bin/python3
# Reads Word reports with tools nobody here wrote and prints what they found as JSON:
#   docx  REPORT...             python-docx: the paragraphs and the tables' rows
#   marks WORK PASSWORD REPORT  zipfile: testzip; the dependents data decoded with base64 and
#                               unpacked with zipfile into WORK; the protection hash
#                               recomputed with hashlib from the salt and the password
#   uno   PROFILE REPORT...     LibreOffice through python3-uno: the custom properties with
#                               their types and DocumentSettings' ProtectForm
# Run with Debian's python (/usr/bin/python3), which has python3-docx and python3-uno.
import base64
import hashlib
import json
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET
import zipfile

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def read_docx(paths):
    import docx
    found = []
    for path in paths:
        document = docx.Document(path)
        found.append({
            "paragraphs": [p.text for p in document.paragraphs],
            "tables": [[[cell.text for cell in row.cells] for row in table.rows] for table in document.tables],
        })
    return found


def protection_hash(salt, password, spins):
    digest = hashlib.sha512(salt + password.encode("utf-16-le")).digest()
    for i in range(spins):
        digest = hashlib.sha512(digest + i.to_bytes(4, "little")).digest()
    return digest


def read_marks(work, password, path):
    marks = {}
    with zipfile.ZipFile(path) as package:
        marks["testzip"] = package.testzip()
        settings = ET.fromstring(package.read("word/settings.xml"))
    for var in settings.iter(W + "docVar"):
        if var.get(W + "name") != "E2-DepsDataZip":
            continue
        data = var.get(W + "val")
        marks["dataHasLineBreaks"] = "\n" in data or "\r" in data
        archive = os.path.join(work, "deps.zip")
        with open(archive, "wb") as f:
            f.write(base64.b64decode(data, validate=True))
        marks["depsZip"] = archive
        with zipfile.ZipFile(archive) as deps:
            marks["depsTestzip"] = deps.testzip()
            marks["depsEntries"] = deps.namelist()
            deps.extractall(os.path.join(work, "deps"))
        marks["depsFiles"] = [os.path.join(work, "deps", n) for n in marks["depsEntries"]]
    for protection in settings.iter(W + "documentProtection"):
        salt = base64.b64decode(protection.get(W + "saltValue"))
        spins = int(protection.get(W + "spinCount"))
        marks["protection"] = {
            "edit": protection.get(W + "edit"),
            "enforcement": protection.get(W + "enforcement"),
            "algorithm": protection.get(W + "algorithmName"),
            "saltBytes": len(salt),
            "spins": spins,
            "hashMatches": base64.b64encode(protection_hash(salt, password, spins)).decode() == protection.get(W + "hashValue"),
        }
    return marks


def read_uno(profile, paths):
    import uno
    from com.sun.star.beans import PropertyValue
    pipe = "docx_outside_%d" % os.getpid()
    office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                               "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
        context = None
        for _ in range(120):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        found = []
        for path in paths:
            document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (hidden,))
            user = document.DocumentProperties.UserDefinedProperties
            properties = {}
            for p in user.getPropertySetInfo().getProperties():
                value = user.getPropertyValue(p.Name)
                properties[p.Name] = [type(value).__name__, value if isinstance(value, (bool, str)) else str(value)]
            settings = document.createInstance("com.sun.star.text.DocumentSettings")
            found.append({"properties": properties, "protectForm": bool(settings.getPropertyValue("ProtectForm"))})
            document.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
        return found
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "docx":
        result = read_docx(args)
    elif command == "marks":
        result = read_marks(args[0], args[1], args[2])
    else:
        result = read_uno(args[0], args[1:])
    print(json.dumps(result, ensure_ascii=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
