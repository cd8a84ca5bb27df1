// The management skeleton: a short XML summary of one management (name, years, dated
// operations with their vegetation, irrigation periods) made from its object XML.
#pragma once

class CFile;

/// Empties the file and writes the skeleton of the management whose object XML is given,
/// named by its full name without the "managements" folder. False, the file untouched, for
/// an empty text or name; false, the file emptied, when the text is not the object XML of a
/// management. Lists of unequal length raise CInvalidArgException after the lines written.
bool WriteManagementSkeleton(const char* objectXml, CFile* file, const char* fullName);
