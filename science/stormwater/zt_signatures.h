// The signature texts of stored stormwater objects and soils: the last entry of each parameter
// that describes the object, joined, so that an archived copy can be compared with the stored one.
#pragma once
#include <string>

class CSubObj;

/// A material (ZT_INFIL_MATL_OBJ).
std::string ZtMatlSignatureText(CSubObj* material);
/// A soil (SOIL).
std::string SoilSignatureText(CSubObj* soil);
/// A controls object (ZT_INFIL_CNTRL_OBJ), followed by the type of its storm.
std::string ZtCntrlSignatureText(CSubObj* controls);
/// A practice (ZT_INFIL_PRACT_OBJ).
std::string ZtPractSignatureText(CSubObj* practice);
