// Text copies between 16-bit ("wide", char16_t) and narrow texts, character
// searches, and the library's own text-to-number, which accepts a decimal
// point or a decimal comma whatever the process locale.
//
// Texts are NUL-terminated; the caller owns every buffer and makes it large
// enough. A null source reads as an empty text.
#pragma once

void SpcWcsCopy(char16_t* target, const char16_t* source);
void SpcWcsAppend(char16_t* target, const char16_t* source);
// Byte by byte, each byte sign-extended (0x80..0xFF become 0xFF80..0xFFFF).
void SpcWidenCopy(char16_t* target, const char* source);
void SpcWidenAppend(char16_t* target, const char* source);
// The low byte of each character.
void SpcNarrowCopy(char* target, const char16_t* source);
int SpcWcsLength(const char16_t* text);

// Searching from the second character on: the index just after the first
// occurrence (0-based index + 1); -1 when absent. The first character is
// never looked at.
int SpcWcsFindFrom1(const char16_t* text, char16_t c);
int SpcFindCharA(const char* text, char c);
// Occurrences of c, the first character not counted.
int SpcCountCharA(const char* text, char c);

// Number of a text: optional leading '-', integer digits, optionally '.' or
// ',' and fraction digits. Characters are not validated (the callers check
// the text first); each counts as the digit (code - 48). An empty text is 0;
// a text beginning with the separator has integer part 0. An integer part
// beyond the float range saturates at the largest float.
float SpcTextToFloatW(const char16_t* text);
// SpcTextToFloatW truncated toward zero, saturated to the int range.
int SpcTextToIntW(const char16_t* text);
// SpcTextToFloatW of the widened text; only its first 127 characters are read.
float SpcTextToFloatA(const char* text);

// Offset, counted from start, of the next CR LF pair (a CR at start + offset
// followed by an LF) in a byte buffer of size bytes; the position start is
// looked at first. -1 when no pair lies wholly inside the buffer, for a null
// buffer or a start outside 0 .. size - 1. Only reads the buffer.
int FindLineEnd(const char* buffer, int start, int size);
