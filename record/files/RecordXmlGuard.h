#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Stands between an XML record file and the general XML reader, so that any file is read
// or refused in time and memory linear in its size, whatever it holds:
// - an element may have at most maxAttributes attributes and be nested at most
//   maxNesting deep (the reader's duplicate-attribute check is quadratic in the first,
//   its memory grows with the second);
// - names longer than maxName bytes, a document type declaration and over-long
//   processing instructions end the file;
// - attribute values, text and CDATA are cut after maxValue characters (a reference or
//   a UTF-8 sequence counting as one; never inside either): a field keeps 20 of them;
// - comments reach the reader empty, runs of blanks inside tags as one blank.
// With UTF-8 input, an invalid byte ends the input just before it, so the rows before
// the damage are read; so does a character XML does not allow (NUL, U+FFFE, U+FFFF), in
// any encoding for NUL. Control bytes 0x01-0x1F other than TAB, CR and LF in attribute
// values (this program writes them as stored) reach the reader as private-use characters
// U+E001-U+E01F, which restoreControls() turns back; a private-use character of that
// range already in a value is carried behind a U+E000 mark.
class RecordXmlGuard {
public:
    static constexpr int maxAttributes = 64;
    static constexpr int maxNesting = 64;
    static constexpr int maxName = 256;
    static constexpr int maxValue = 96;
    static constexpr int maxInstruction = 4096;

    explicit RecordXmlGuard(bool utf8) : m_utf8(utf8) {}

    // Filters the next bytes of the file, appending what the reader gets to out. Returns
    // false once the file broke one of the rules; out then ends before the offending byte
    // and later calls add nothing.
    bool feed(QByteArrayView in, QByteArray* out);
    bool failed() const { return m_state == State::Failed; }

    // Whether attribute values went through the control-byte mapping (UTF-8 input whose
    // declaration names no other encoding).
    bool mapsControls() const { return m_utf8; }
    // An attribute value as the reader reported it, with the mapped characters put back.
    static QString restoreControls(QStringView value);

    int peakNesting() const { return m_peakNesting; }
    int peakAttributes() const { return m_peakAttributes; }

private:
    enum class State {
        Text,
        TagOpen,
        Bang,
        Comment,
        CData,
        Instruction,
        StartName,
        InTag,
        AttrName,
        AfterAttrName,
        AfterEquals,
        Value,
        SelfClose,
        EndName,
        EndRest,
        Failed,
    };

    bool step(unsigned char c, QByteArray* out);
    bool fail();
    void startRun();
    void runByte(unsigned char c, QByteArray* out, bool value);
    void blank(QByteArray* out);
    bool openElement();
    void checkDeclaration();

    State m_state = State::Text;
    bool m_utf8;
    // UTF-8 validation: continuation bytes still expected and the range of the next one.
    int m_utf8Need = 0;
    unsigned char m_utf8Low = 0x80;
    unsigned char m_utf8High = 0xBF;
    bool m_nonCharacter = false; // the sequence so far is EF, or EF BF

    int m_depth = 0;
    int m_peakNesting = 0;
    int m_attributes = 0;
    int m_peakAttributes = 0;
    int m_nameLength = 0;
    bool m_lastBlank = false;
    char m_quote = 0;
    QByteArray m_bang;        // what follows "<!" until it is known
    int m_dashes = 0;         // in a comment, or closing brackets in CDATA
    int m_instructionLength = 0;
    bool m_inDeclaration = false;
    QByteArray m_declaration; // the XML declaration, to see its encoding
    bool m_seenMarkup = false;

    // The current run of text or of an attribute value.
    int m_runLength = 0; // characters
    bool m_dropping = false;
    bool m_inReference = false;
    int m_referenceLength = 0;
    bool m_runHasText = false;
    int m_privateUse = 0; // bytes of EE 80 held back in a value
};
