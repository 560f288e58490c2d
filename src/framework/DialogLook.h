// How every dialog of the program looks and reads: a font in which every caption fits, and a name for every control.
#pragma once

#include <QFont>
#include <QString>
#include <vector>

class QWidget;

namespace dialoglook {

// The controls keep the positions and sizes they were given; the dialog gets
// the desktop's font at the largest pixel size (no larger than the desktop's)
// at which every label, check box, radio button and push button caption fits
// inside its control. Call it once the dialog's controls are made.
void fitCaptions(QWidget* dialog);

// The captions of the dialog's controls that do not fit with the font they
// have now, each as "objectName: caption"; empty when all fit.
std::vector<QString> captionsCutOff(const QWidget* dialog);

// Gives every control of the dialog that has no accessible name one, so a
// screen reader can name it: its caption, else its tooltip, else the caption
// of the label that stands for it (QLabel::setBuddy).
void nameControls(QWidget* dialog);

// Both of the above, once the dialog's controls are made.
void prepare(QWidget* dialog);

}  // namespace dialoglook
