// The program's multi-line edits (memos) take Tab as every other field
// does: it moves the focus to the next field (Shift+Tab to the one before).
// Ctrl+Tab types a TAB into an editable memo where one is wanted.
#pragma once

class QPlainTextEdit;

void LetTabLeaveMemo(QPlainTextEdit* memo);
