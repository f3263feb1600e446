/*
 * Builds the model catalogue from two installation files and looks up a model's feature flags by
 * its index. The description file is read first, because its total says how many records to take
 * from the type file; those records are then copied into CModelInfo entries numbered by position.
 * ReadDescriptionFile serves both the full read and the descriptions-only read, so the two fail
 * alike on that file.
 */
#include "app/ModelCatalogue.h"

#include "app/ModelFiles.h"

#include <array>

namespace {

CModelInfo ToModelInfo(const modelfiles::TypeRecord &r, int nIndex)
{
    CModelInfo m;
    m.m_strName = r.strName;
    m.m_nInputs = r.nInputs;
    m.m_nAnalogInputs = r.nAnalogInputs;
    m.m_nOutputs = r.nOutputs;
    m.m_nX = r.nX;
    m.m_nY = r.nY;
    m.m_nL = r.nL;
    m.m_nH = r.nH;
    m.m_nMarkers = r.nMarkers;
    m.m_nNMarkers = r.nNMarkers;
    m.m_nPwm = r.nPwm;
    m.m_nShift = r.nShift;
    m.m_nRtc = r.nRtc;
    m.m_nTimers = r.nTimers;
    m.m_nCounters = r.nCounters;
    m.m_nAnalogComparators = r.nAnalogComparators;
    m.m_nFastInputs = r.nFastInputs;
    m.m_nIndex = nIndex;
    return m;
}

// Writes error only on failure and without testing it, so callers must pass a real pointer.
std::optional<modelfiles::Descriptions> ReadDescriptionFile(const QString &installDir, const QString &languageDll,
                                                            CatalogueError *error)
{
    const QString specName = modelfiles::GetSpecFileName(languageDll);
    // An empty name means the library has no description file; without this test the path would be
    // the directory itself.
    const std::optional<std::string> text =
        specName.isEmpty() ? std::nullopt : modelfiles::ReadWholeFile(installDir + QLatin1Char('/') + specName);
    if (!text) {
        *error = CatalogueError::NoDescriptionFile;
        return std::nullopt;
    }
    auto descriptions = modelfiles::ParseDescriptions(*text);
    if (!descriptions)
        *error = CatalogueError::BadDescriptionFile;
    return descriptions;
}

} // namespace

std::optional<CModelCatalogue> ReadModelCatalogue(const QString &installDir, const QString &languageDll,
                                                  CatalogueError *error)
{
    CatalogueError ignored = CatalogueError::None;
    // Binding to a local when the caller passes null lets every later step set err
    // unconditionally.
    CatalogueError &err = error ? *error : ignored;
    err = CatalogueError::None;
    auto descriptions = ReadDescriptionFile(installDir, languageDll, &err);
    if (!descriptions)
        return std::nullopt;
    const std::optional<std::string> typeText =
        modelfiles::ReadWholeFile(installDir + QStringLiteral("/Tarvik.typ"));
    if (!typeText) {
        err = CatalogueError::NoTypeFile;
        return std::nullopt;
    }
    // Fewer than nTotal records fail the parse; text after the last one needed is not looked at.
    const auto records = modelfiles::ParseTypeRecords(*typeText, descriptions->nTotal);
    if (!records) {
        err = CatalogueError::BadTypeFile;
        return std::nullopt;
    }
    CModelCatalogue catalogue;
    catalogue.nTotal = descriptions->nTotal;
    catalogue.descriptions = std::move(descriptions->texts);
    catalogue.models.reserve(records->size());
    for (std::size_t k = 0; k < records->size(); ++k)
        catalogue.models.push_back(ToModelInfo((*records)[k], static_cast<int>(k)));
    return catalogue;
}

std::optional<std::vector<std::string>> ReadModelDescriptions(const QString &installDir, const QString &languageDll)
{
    CatalogueError err = CatalogueError::None;
    auto descriptions = ReadDescriptionFile(installDir, languageDll, &err);
    if (!descriptions)
        return std::nullopt;
    return std::move(descriptions->texts);
}

// The table goes by catalogue index, so it relies on the record order of the type file. Index 4
// gives 10 (8 + 2), which includes kModelFlagHighSpeed; index 18 is past the end and gives 0.
int ModelFlagsOf(int nIndex)
{
    static constexpr std::array<int, 18> kFlags{8, 0, 64, 4, 10, 2, 6, 24, 16, 80, 20, 26, 18, 22, 48, 52, 66, 82};
    return nIndex >= 0 && nIndex < static_cast<int>(kFlags.size()) ? kFlags[static_cast<std::size_t>(nIndex)] : 0;
}
