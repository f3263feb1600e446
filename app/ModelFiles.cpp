#include "app/ModelFiles.h"

#include <QFile>

#include <cctype>
#include <climits>

namespace modelfiles {

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A cursor over the file's bytes with the few formatted-input steps the files need. A blank in a
// pattern matches any run of white space (none included), as formatted input treats it.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    std::size_t Pos() const { return m_pos; }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }

    // Literal text, where every blank or newline of the pattern matches a run of white space.
    bool Expect(std::string_view pattern)
    {
        for (char p : pattern) {
            if (IsBlank(p)) {
                SkipBlanks();
                continue;
            }
            if (AtEnd() || m_text[m_pos] != p)
                return false;
            ++m_pos;
        }
        return true;
    }

    // A decimal integer with optional sign after optional white space; fails on overflow.
    std::optional<int> Int()
    {
        SkipBlanks();
        bool bNegative = false;
        if (!AtEnd() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
            bNegative = m_text[m_pos] == '-';
            ++m_pos;
        }
        long long value = 0;
        std::size_t digits = 0;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            value = value * 10 + (m_text[m_pos] - '0');
            if (value > INT_MAX)
                return std::nullopt;
            ++m_pos;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return static_cast<int>(bNegative ? -value : value);
    }

    // One word: white space first, then the characters up to the next white space.
    std::string Word()
    {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (!AtEnd() && !IsBlank(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // One description piece: characters up to and including a newline, at most kPieceLength.
    std::string Piece()
    {
        const std::size_t start = m_pos;
        while (!AtEnd() && m_pos - start < static_cast<std::size_t>(kPieceLength)) {
            const char c = m_text[m_pos++];
            if (c == '\n')
                break;
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool ReadCount(Scanner &scan, std::string_view key, int &target)
{
    if (!scan.Expect(key))
        return false;
    const std::optional<int> value = scan.Int();
    if (!value || *value < 0 || *value > kMaxCount)
        return false;
    target = *value;
    return true;
}

std::optional<TypeRecord> ReadRecord(Scanner &scan)
{
    TypeRecord record;
    if (!scan.Expect("Mode="))
        return std::nullopt;
    record.strName = scan.Word();
    if (record.strName.empty() || record.strName.size() > static_cast<std::size_t>(kMaxNameLength))
        return std::nullopt;
    const bool ok = ReadCount(scan, "\nInput=", record.nInputs) &&
                    ReadCount(scan, "\nAnalog input=", record.nAnalogInputs) &&
                    ReadCount(scan, "\nOutput=", record.nOutputs) &&
                    ReadCount(scan, "\nMarker=", record.nMarkers) &&
                    ReadCount(scan, "\nN Marker=", record.nNMarkers) && ReadCount(scan, "\nX=", record.nX) &&
                    ReadCount(scan, "\nY=", record.nY) && ReadCount(scan, "\nL=", record.nL) &&
                    ReadCount(scan, "\nH=", record.nH) && ReadCount(scan, "\nPWM=", record.nPwm) &&
                    ReadCount(scan, "\nShift=", record.nShift) && ReadCount(scan, "\nRTC=", record.nRtc) &&
                    ReadCount(scan, "\nTimer=", record.nTimers) &&
                    ReadCount(scan, "\nCounter=", record.nCounters) &&
                    ReadCount(scan, "\nComparator Analog=", record.nAnalogComparators) &&
                    ReadCount(scan, "\n1KHz Input=", record.nFastInputs);
    if (!ok)
        return std::nullopt;
    scan.SkipBlanks();
    return record;
}

} // namespace

std::optional<Descriptions> ParseDescriptions(std::string_view text)
{
    Scanner scan(text);
    if (!scan.Expect("Total="))
        return std::nullopt;
    const std::optional<int> total = scan.Int();
    if (!total || *total < 0 || *total > kMaxModels)
        return std::nullopt;
    // The newline that ends the Total line matches every blank that follows it.
    scan.SkipBlanks();

    Descriptions result;
    result.nTotal = *total;
    result.texts.reserve(static_cast<std::size_t>(*total));
    for (int k = 0; k < *total; ++k) {
        if (scan.AtEnd())
            return std::nullopt; // fewer descriptions than models
        std::string desc;
        for (int piece = 0; piece < kDescriptionPieces; ++piece)
            desc += scan.Piece();
        result.texts.push_back(std::move(desc));
    }
    return result;
}

std::optional<std::vector<TypeRecord>> ParseTypeRecords(std::string_view text, int nTotal)
{
    if (nTotal < 0 || nTotal > kMaxModels)
        return std::nullopt;
    Scanner scan(text);
    std::vector<TypeRecord> records;
    records.reserve(static_cast<std::size_t>(nTotal));
    for (int k = 0; k < nTotal; ++k) {
        std::optional<TypeRecord> record = ReadRecord(scan);
        if (!record)
            return std::nullopt;
        records.push_back(std::move(*record));
    }
    return records;
}

QString GetSpecFileName(const QString &strLibrary)
{
    if (strLibrary == QLatin1String("FBDsrc.dll"))
        return QStringLiteral("Tarvik.spe");
    if (strLibrary == QLatin1String("FBDsrc_Simplified.dll"))
        return QStringLiteral("Quill_Symplified.spe");
    // The third library gets the description file the installation ships for it.
    if (strLibrary == QLatin1String("FBDsrc_Traditional.dll"))
        return QStringLiteral("Quill_Traditional.spe");
    return {};
}

std::optional<std::string> ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace modelfiles
