"""Erovan2's automation objects over liborvix: `Orvix` (a session over the database, its open
files, access profiles and the engine) and `Application` (parameters of stored files by file
name). Members keep the names of the two automation object models; properties are Python
properties, methods are methods, texts are str.

Failures come back as the function API's results; `last_error()` gives the reason. Members
whose result cannot carry a failure raise `Error`. liborvix is found through the environment
variable EROVAN2_LIBORVIX, else next to this package, else in the library folder of the prefix
`cmake --install` put the package in, else on the loader's search path."""
from ._lib import Error, last_error
from .application import Application
from .session import Database, File, Files, Orvix

__all__ = ["Application", "Database", "Error", "File", "Files", "Orvix", "last_error"]
