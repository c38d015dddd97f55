#pragma once

// What the treatment card hands its printout besides the pictures of its charts: the chart's
// actions per tooth, the orthodontic anamnesis as lists of texts, and the patient's pictures
// fetched into temporary files that go when the printout is done.

#include "client/src/chart/sharedtoothdata.h"
#include "data/records/image.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace CardPrint {

// Tooth number -> (action label -> sides joined by ", "), from the chart's side actions.
QVariantMap chartActions(const ToothDataList &teeth, const SharedToothData &catalogue);

// The orthodontic anamnesis form (its object names are the stored keys) as the printout reads it.
QVariantMap ortoAnamnesis(const QWidget *form);

// Fetches each picture (46 without thumbnail, one at a time) into a temporary file, naming it in
// the image's path; pictures that fail are left out. `progress` is told (done, total) and may
// answer false to stop. The caller removes the files with `removeFiles`.
Data::ImageList fetchPictures(const Data::ImageList &images, int timeoutMs,
                              const std::function<bool(int done, int total)> &progress);
void removeFiles(const Data::ImageList &images);

} // namespace CardPrint
