/*
 * Filters an XML record file byte by byte through a state machine before the general reader sees
 * it. feed() hands each byte to step(), which first validates UTF-8, then tracks whether the byte
 * belongs to text, a tag, a comment, CDATA, a processing instruction or an attribute value, and
 * appends only what the reader should get. Runs of text, CDATA and values go through runByte(),
 * which counts characters, cuts long runs and maps control bytes; startRun() resets its counters
 * at each run boundary. Once fail() sets the Failed state, every later byte is refused.
 */
#include "RecordXmlGuard.h"

namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// A byte that ends a name inside markup.
bool endsName(unsigned char c) {
    return isBlank(c) || c == '=' || c == '>' || c == '/' || c == '<' || c == '"' || c == '\'';
}

bool isMappedControl(unsigned char c) {
    return c >= 0x01 && c < 0x20 && c != '\t' && c != '\r' && c != '\n';
}

// The first private-use code point: a control byte c in a value becomes mark + c, and mark itself
// goes in front of a genuine U+E000..U+E01F already in the value.
constexpr char16_t mark = 0xE000;

} // namespace

// Reverses the mapping: a mark copies the next character unchanged, and U+E001..U+E01F become
// 0x01..0x1F. For example U+E005 gives 0x05, while U+E000 U+E005 gives U+E005. A mark at the very
// end is kept as itself.
QString RecordXmlGuard::restoreControls(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == mark && i + 1 < value.size()) {
            out += value[++i];
        } else if (c > mark && c < mark + 0x20) {
            out += QChar(c - mark);
        } else {
            out += value[i];
        }
    }
    return out;
}

bool RecordXmlGuard::feed(QByteArrayView in, QByteArray* out) {
    // Stops at the first refused byte, so out holds exactly the bytes accepted before it.
    for (const char ch : in) {
        if (!step(static_cast<unsigned char>(ch), out)) {
            return false;
        }
    }
    // With empty input this still reports an earlier failure.
    return !failed();
}

// Nothing is appended once this state is set, which leaves out ending just before the offending
// byte.
bool RecordXmlGuard::fail() {
    m_state = State::Failed;
    return false;
}

// Called wherever a new run of text, CDATA or value begins, so the length limit and the reference
// tracking start fresh for each run.
void RecordXmlGuard::startRun() {
    m_runLength = 0;
    m_dropping = false;
    m_inReference = false;
    m_referenceLength = 0;
    m_runHasText = false;
    m_privateUse = 0;
}

// One byte of text or of an attribute value: kept up to maxValue characters, then
// dropped. A reference ("&quot;", "&#009;") and a UTF-8 sequence count as one character.
void RecordXmlGuard::runByte(unsigned char c, QByteArray* out, bool value) {
    // Dropping begins only at the start of a new character outside a reference, so a cut never
    // splits a UTF-8 sequence or a reference; once set it lasts until the next startRun().
    if (!m_dropping && m_runLength >= maxValue && !m_inReference && !isContinuation(c)) {
        m_dropping = true;
    }
    if (m_inReference && ++m_referenceLength > 32) {
        m_dropping = true; // no reference is this long: the reader sees it unterminated
    }
    // The '&' is counted before the reference opens and the ';' is not, since the reference is
    // still open when it is counted, so "&quot;" counts as one character; continuation bytes add
    // nothing.
    if (!m_inReference && !isContinuation(c)) {
        ++m_runLength;
    }
    if (m_dropping) {
        // Example: after 96 blanks in text, "abc" is dropped; without the single 'x' the reader
        // would see only blanks, which it accepts even after the root element.
        if (!value && !isBlank(c) && !m_runHasText) {
            out->append('x'); // text stays text: after the root element it is an error
            m_runHasText = true;
        }
        return;
    }
    if (c == '&') {
        m_inReference = true;
        m_referenceLength = 0;
    } else if (c == ';') {
        m_inReference = false;
    }
    m_runHasText = m_runHasText || !isBlank(c);
    // Text and CDATA, and every value of input not read as UTF-8, pass unchanged; only UTF-8
    // values are mapped.
    if (!value || !m_utf8) {
        out->append(static_cast<char>(c));
        return;
    }
    // Example: 0x05 becomes EE 80 85, the UTF-8 form of U+E005.
    if (isMappedControl(c)) {
        out->append("\xEE\x80", 2);
        out->append(static_cast<char>(0x80 + c));
        return;
    }
    // U+E000..U+E01F is EE 80 80..9F: such a character goes behind a U+E000 mark.
    if (m_privateUse == 0 && c == 0xEE) {
        m_privateUse = 1;
        return;
    }
    if (m_privateUse == 1) {
        m_privateUse = 0;
        // EE followed by anything but 80 is some other character, so the held EE is released and c
        // follows it.
        if (c == 0x80) {
            m_privateUse = 2;
            return;
        }
        out->append('\xEE');
    } else if (m_privateUse == 2) {
        m_privateUse = 0;
        // A third byte of 80..9F means U+E000..U+E01F, so the U+E000 mark goes first: EE 80 85 is
        // written as EE 80 80 EE 80 85, which restoreControls() turns back into U+E005.
        if (c <= 0x9F) {
            out->append("\xEE\x80\x80", 3);
        }
        out->append("\xEE\x80", 2);
    }
    out->append(static_cast<char>(c));
}

// Blanks inside a tag: a run reaches the reader as one blank.
void RecordXmlGuard::blank(QByteArray* out) {
    // m_lastBlank is cleared when a name or a quoted value ends, so the next run of blanks again
    // yields one space.
    if (!m_lastBlank) {
        out->append(' ');
        m_lastBlank = true;
    }
}

bool RecordXmlGuard::openElement() {
    // Only the '>' of a start tag raises the depth; self-closed tags leave it alone and EndRest
    // lowers it.
    if (++m_depth > maxNesting) {
        return fail();
    }
    m_peakNesting = std::max(m_peakNesting, m_depth);
    return true;
}

// An XML declaration naming an encoding other than UTF-8: the bytes are the reader's to
// decode, and neither validated nor mapped here.
void RecordXmlGuard::checkDeclaration() {
    // The declaration text starts after "<?". Example: xml version="1.0" encoding = 'ISO-8859-1'?>
    // leaves rest as 'ISO-8859-1'?> and name iso-8859-1, so UTF-8 checks and value mapping stop
    // for the rest of the file.
    const qsizetype at = m_declaration.indexOf("encoding");
    if (at < 0) {
        return;
    }
    QByteArray rest = m_declaration.mid(at + 8).simplified();
    if (rest.startsWith('=')) {
        rest = rest.mid(1).trimmed();
    }
    if (rest.size() > 1) {
        const char quote = rest[0];
        const QByteArray name = rest.mid(1, rest.indexOf(quote, 1) - 1).toLower();
        if (name != "utf-8" && name != "utf8") {
            m_utf8 = false;
            m_utf8Need = 0;
        }
    }
}

bool RecordXmlGuard::step(unsigned char c, QByteArray* out) {
    if (m_state == State::Failed) {
        return false;
    }
    if (c == 0) {
        return fail(); // no XML character, in any encoding this guard reads
    }
    // Lead-byte ranges and the narrowed range of the first continuation byte reject overlong forms
    // (E0, F0), surrogates (ED) and code points past U+10FFFF (F4); C0, C1 and F5..FF never start
    // a sequence.
    if (m_utf8) {
        if (m_utf8Need > 0) {
            if (c < m_utf8Low || c > m_utf8High) {
                return fail();
            }
            // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters either.
            if (m_utf8Need == 2) {
                // m_nonCharacter survives only for EF BF, so a final BE or BF would make U+FFFE or
                // U+FFFF.
                m_nonCharacter = m_nonCharacter && c == 0xBF;
            } else if (m_utf8Need == 1 && m_nonCharacter && c >= 0xBE) {
                return fail();
            }
            // Only the first continuation byte has a narrowed range.
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            --m_utf8Need;
        } else if (c >= 0x80) {
            m_nonCharacter = c == 0xEF;
            if (c >= 0xC2 && c <= 0xDF) {
                m_utf8Need = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_utf8Need = 2;
                m_utf8Low = c == 0xE0 ? 0xA0 : 0x80;
                m_utf8High = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_utf8Need = 3;
                m_utf8Low = c == 0xF0 ? 0x90 : 0x80;
                m_utf8High = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                return fail();
            }
        }
    }
    switch (m_state) {
    case State::Text:
        // The '<' is not written yet: TagOpen writes it together with what the next byte shows, so
        // a refused tag leaves no stray '<'.
        if (c == '<') {
            m_state = State::TagOpen;
        } else {
            runByte(c, out, false);
        }
        return true;
    case State::TagOpen:
        if (c == '/') {
            out->append("</", 2);
            m_nameLength = 0;
            m_state = State::EndName;
        } else if (c == '?') {
            out->append("<?", 2);
            m_instructionLength = 0;
            m_dashes = 0;
            // Only a processing instruction that is the very first markup is taken as the XML
            // declaration.
            m_inDeclaration = !m_seenMarkup;
            m_declaration.clear();
            m_state = State::Instruction;
        } else if (c == '!') {
            // Nothing of "<!" is written until the next bytes show a comment or CDATA.
            m_bang.clear();
            m_state = State::Bang;
        } else if (endsName(c)) {
            return fail();
        } else {
            out->append('<');
            out->append(static_cast<char>(c));
            m_nameLength = 1;
            m_attributes = 0;
            m_state = State::StartName;
        }
        m_seenMarkup = true;
        return true;
    case State::Bang:
        m_bang.append(static_cast<char>(c));
        // The bytes inside a comment are never written, so the reader gets "<!---->".
        if (m_bang == "--") {
            out->append("<!--", 4);
            m_dashes = 0;
            m_state = State::Comment;
        } else if (m_bang == "[CDATA[") {
            out->append("<![CDATA[", 9);
            startRun();
            m_dashes = 0;
            m_state = State::CData;
        } else if (!QByteArrayView("--").startsWith(m_bang) &&
                   !QByteArrayView("[CDATA[").startsWith(m_bang)) {
            return fail(); // a document type declaration: a data packet has none
        }
        return true;
    case State::Comment:
        // m_dashes counts consecutive '-'; two or more must be followed by exactly '>', so "--->"
        // and "-- x" both end the file.
        if (c == '-') {
            ++m_dashes;
        } else if (m_dashes >= 2) {
            if (c != '>' || m_dashes > 2) {
                return fail(); // "--" inside a comment
            }
            out->append("-->", 3);
            startRun();
            m_state = State::Text;
        } else {
            m_dashes = 0;
        }
        return true;
    case State::CData:
        // Closing brackets are held back until it is known whether they end the section: "]]]>"
        // writes one ']' as content, then "]]>"; "]x" writes "]x" as content.
        if (c == ']') {
            ++m_dashes;
            return true;
        }
        if (c == '>' && m_dashes >= 2) {
            for (int i = 2; i < m_dashes; ++i) {
                runByte(']', out, false);
            }
            out->append("]]>", 3);
            startRun();
            m_state = State::Text;
            return true;
        }
        for (; m_dashes > 0; --m_dashes) {
            runByte(']', out, false);
        }
        runByte(c, out, false);
        return true;
    case State::Instruction:
        if (++m_instructionLength > maxInstruction) {
            return fail();
        }
        out->append(static_cast<char>(c));
        if (m_inDeclaration) {
            m_declaration.append(static_cast<char>(c));
        }
        // m_dashes holds the previous byte here, so '>' after '?' ends the instruction; the
        // encoding is read only once the declaration is complete.
        if (c == '>' && m_dashes == '?') {
            if (m_inDeclaration && m_declaration.startsWith("xml")) {
                checkDeclaration();
            }
            m_inDeclaration = false;
            startRun();
            m_state = State::Text;
        }
        m_dashes = c; // the byte before, to find "?>"
        return true;
    case State::StartName:
    case State::EndName:
    case State::AttrName:
        if (!endsName(c)) {
            if (++m_nameLength > maxName) {
                return fail();
            }
            out->append(static_cast<char>(c));
            return true;
        }
        m_lastBlank = false;
        if (m_state == State::EndName) {
            m_state = State::EndRest;
        } else if (m_state == State::AttrName) {
            m_state = State::AfterAttrName;
        } else {
            m_state = State::InTag;
        }
        // The byte that ended the name is handled again in the new state; it is ASCII and no UTF-8
        // sequence can be open, so the repeated validation changes nothing.
        return step(c, out);
    case State::InTag:
        if (isBlank(c)) {
            blank(out);
        } else if (c == '/') {
            out->append('/');
            m_state = State::SelfClose;
        } else if (c == '>') {
            out->append('>');
            startRun();
            m_state = State::Text;
            return openElement();
        } else if (endsName(c)) {
            return fail();
        } else {
            // m_attributes was reset when the start-tag name began, so the limit applies per
            // element.
            if (++m_attributes > maxAttributes) {
                return fail();
            }
            m_peakAttributes = std::max(m_peakAttributes, m_attributes);
            out->append(static_cast<char>(c));
            m_nameLength = 1;
            m_lastBlank = false;
            m_state = State::AttrName;
        }
        return true;
    case State::AfterAttrName:
    case State::AfterEquals:
        if (isBlank(c)) {
            blank(out);
        } else if (c == '=' && m_state == State::AfterAttrName) {
            out->append('=');
            m_state = State::AfterEquals;
        } else if ((c == '"' || c == '\'') && m_state == State::AfterEquals) {
            out->append(static_cast<char>(c));
            m_quote = static_cast<char>(c);
            startRun();
            m_state = State::Value;
        } else {
            return fail();
        }
        return true;
    case State::Value:
        // Only the quote that opened the value closes it; the other kind stays as content.
        if (c == static_cast<unsigned char>(m_quote)) {
            out->append(static_cast<char>(c));
            m_lastBlank = false;
            m_state = State::InTag;
        } else if (c == '<') {
            return fail();
        } else {
            runByte(c, out, true);
        }
        return true;
    case State::SelfClose:
        if (c != '>') {
            return fail();
        }
        out->append('>');
        startRun();
        m_state = State::Text;
        return true;
    case State::EndRest:
        if (isBlank(c)) {
            blank(out);
            return true;
        }
        if (c != '>') {
            return fail();
        }
        out->append('>');
        // An end tag lowers the depth that openElement() raised.
        --m_depth;
        startRun();
        m_state = State::Text;
        return true;
    // Unreachable in practice: step() returns at its top in the Failed state.
    case State::Failed:
        break;
    }
    return false;
}
