// Moving a file's bytes into an editing control and back, unchanged.
#pragma once

#include <string>

class EditorControl;

namespace documents {

// Loads the whole file, every byte as it stands, without recording an undo step.
// False when the file cannot be opened for reading.
bool readEditorFile(EditorControl& control, const std::string& path);

// Saves the control's text to path (safely: the old file survives a failed write).
// False when the path has four characters or fewer or the file cannot be written.
// Whether the document then counts as saved is its owner's business.
bool writeEditorFile(EditorControl& control, const std::string& path);

}  // namespace documents
