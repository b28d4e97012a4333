#include "files/ReportHead.h"

#include "link/SettingsFile.h"

namespace kelvarn {

namespace {

const QString kSection = QStringLiteral("Bericht");

// One line of the settings file holds every address line.
QString JoinLines(const QStringList& lines) {
    QStringList escaped;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        escaped << line.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    }
    return escaped.join(QLatin1String("\\n"));
}

QStringList SplitLines(const QString& value) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            if (next == QLatin1Char('n')) {
                lines << line;
                line.clear();
            } else {
                line += next;
            }
        } else {
            line += value[i];
        }
    }
    lines << line;
    QStringList kept;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) kept << l.trimmed();
    return kept;
}

// Keys and values are single lines of the file.
QString OneLine(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .trimmed();
}

}  // namespace

ReportHead ReadReportHead() {
    ReportHead head;
    head.company = ReadSetting(kSection, QStringLiteral("Firma"));
    head.address = SplitLines(ReadSetting(kSection, QStringLiteral("Anschrift")));
    head.logoFile = ReadSetting(kSection, QStringLiteral("Logo"));
    head.signature = ReadSetting(kSection, QStringLiteral("Unterschrift")) == QLatin1String("1");
    head.client = ReadSetting(kSection, QStringLiteral("Auftraggeber"));
    head.orderRef = ReadSetting(kSection, QStringLiteral("Auftragsnummer"));
    head.signer = ReadSetting(kSection, QStringLiteral("Unterzeichner"));
    head.signerRole = ReadSetting(kSection, QStringLiteral("Funktion"));
    return head;
}

bool WriteReportCompany(const QString& company) {
    return WriteSetting(kSection, QStringLiteral("Firma"), OneLine(company));
}

bool WriteReportAddress(const QStringList& lines) {
    return WriteSetting(kSection, QStringLiteral("Anschrift"), JoinLines(lines));
}

bool WriteReportLogo(const QString& path) {
    return WriteSetting(kSection, QStringLiteral("Logo"), OneLine(path));
}

bool WriteReportSignature(bool on) {
    return WriteSetting(kSection, QStringLiteral("Unterschrift"),
                        on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool WriteReportClient(const QString& client) {
    return WriteSetting(kSection, QStringLiteral("Auftraggeber"), OneLine(client));
}

bool WriteReportOrderRef(const QString& orderRef) {
    return WriteSetting(kSection, QStringLiteral("Auftragsnummer"), OneLine(orderRef));
}

bool WriteReportSigner(const QString& signer) {
    return WriteSetting(kSection, QStringLiteral("Unterzeichner"), OneLine(signer));
}

bool WriteReportSignerRole(const QString& role) {
    return WriteSetting(kSection, QStringLiteral("Funktion"), OneLine(role));
}

bool WriteReportHead(const ReportHead& head) {
    // All of them, also after one failed, so that as much as possible is kept.
    const bool written[] = {
        WriteReportCompany(head.company), WriteReportAddress(head.address),
        WriteReportLogo(head.logoFile),   WriteReportSignature(head.signature),
        WriteReportClient(head.client),   WriteReportOrderRef(head.orderRef),
        WriteReportSigner(head.signer),   WriteReportSignerRole(head.signerRole)};
    for (bool ok : written)
        if (!ok) return false;
    return true;
}

}  // namespace kelvarn
