#pragma once

// The assessment's inputs as kelvarn-cli assess takes them (--task, --part, the TA Lärm settings,
// --uncertainty), applied to a document through the window's own edits, so that the checks, the
// proposals and the words are the window's.

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

#include "document/MeasurementDocument.h"

namespace kelvarn {

struct AssessOptions {
    QStringList tasks, parts;  // the values of --task and --part, in the order given
    std::optional<QString> area, period, cMet, uncertainty;
    bool messabschlag = false;
    bool holiday = false;

    bool Any() const;
};

// Applies the options to doc: given tasks replace the stored tasks, given parts the stored parts,
// each other option its one setting. Clock times are read in the assessment's zone. On success the
// edits' notes are added to notes; otherwise problem says what is wrong (the document may be
// changed in part).
bool ApplyAssessOptions(MeasurementDocument& doc, const AssessOptions& given, QStringList& notes,
                        QString& problem);

}  // namespace kelvarn
