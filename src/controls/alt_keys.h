#pragma once
// Alt with a letter is for mnemonics and menus. A text field that hears such
// a key because no mnemonic of the window takes it would type the letter
// (Qt lets Alt through for keyboards that compose with it); here it types
// nothing.

class QWidget;

namespace kestrel {

// Watches every text field below `window` now and those added later: a key
// press with Alt (without Ctrl) that carries text is dropped.
void KeepAltKeysOutOfFields(QWidget* window);

}  // namespace kestrel
