#pragma once

#include "Model.h"

#include <QString>
#include <QStringList>

// The batch the model and window benches measure, the same as bench/batch.sh gives plumo-cli:
// JPEG at quality 82, fitted in 1920 × 1920, into `out`.
inline void queueBenchBatch(plumo::Model& model, const QString& out, const QStringList& files) {
    using namespace plumo;
    model.setOutputFolder(out);
    ConversionSettings settings = model.settings();
    settings.image.outputFormat = OutputFormat::jpeg;
    settings.image.quality = 82;
    settings.image.resize = ResizeOptions(ResizeMode::fit, 1920, 1920);
    model.setSettings(settings);
    model.add(files);
}
