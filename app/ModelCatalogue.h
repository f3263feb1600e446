#pragma once
// The controller model catalogue of a document: the records of the model type file and the texts
// of the description file of the language library in use, read together and kept only whole.
#include "app/ModelInfo.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

struct CModelCatalogue
{
    std::vector<CModelInfo> models;       // entry k has m_nIndex k
    std::vector<std::string> descriptions; // one per model
    int nTotal = 0;
};

enum class CatalogueError
{
    None,
    NoDescriptionFile, // the language library has no description file, or it cannot be opened
    BadDescriptionFile,
    NoTypeFile,
    BadTypeFile,
};

// Reads the description file that belongs to languageDll and "Tarvik.typ" from installDir.
std::optional<CModelCatalogue> ReadModelCatalogue(const QString &installDir, const QString &languageDll,
                                                  CatalogueError *error = nullptr);
// Only the description file (the model dialog's filtered mode brings its own records).
std::optional<std::vector<std::string>> ReadModelDescriptions(const QString &installDir,
                                                              const QString &languageDll);

// Feature flags byte of a catalogue index (fixed table; 0 outside it).
int ModelFlagsOf(int nIndex);

// Flag 8 of the byte: the model has high-speed inputs where the others have analog inputs. The
// catalogue gives exactly these models their "1KHz Input" count, and the controller reports the
// byte as its model code.
inline constexpr int kModelFlagHighSpeed = 8;
// The counters' high-speed modes 7 and 8 count a high-speed input on their first input, which
// takes nothing else: a model offers them where it has high-speed inputs, and nowhere else.
constexpr bool HasHighSpeedCounterModes(int nModelFlags)
{
    return (nModelFlags & kModelFlagHighSpeed) != 0;
}
