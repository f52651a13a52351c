#pragma once
// A fast reader for the plain XML that spreadsheet programs write for a worksheet and its shared strings:
// UTF-8 without a byte-order mark, elements without a prefix, the five named entities and character
// references, LF line ends, no comments, CDATA sections, processing instructions or document type. It answers
// the questions the .xlsx reader asks of QXmlStreamReader the same way, and refuses anything outside that
// form (hasError()); the caller then reads the part with QXmlStreamReader. So it is a faster path for the
// usual file, never a second judge of what is well-formed: every error message comes from QXmlStreamReader.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <vector>

class PlainXml {
public:
    // bytes must outlive the reader.
    explicit PlainXml(const QByteArray &bytes);

    // StartDocument first, then StartElement, EndElement and Characters (a self-closing element gives both of
    // its tokens), EndDocument; Invalid once the text is refused.
    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return done || failed; }
    bool hasError() const { return failed; }
    void raiseError(const QString & = {}) { failed = true; }
    bool isStartElement() const { return type == QXmlStreamReader::StartElement; }

    // The name of the current element.
    QLatin1StringView name() const { return QLatin1StringView(nameBegin, nameLength); }
    // The value of the current start element's attribute of that qualified name; empty when it has none.
    QString attribute(QLatin1StringView qualifiedName) const;

    // As QXmlStreamReader's: the next start element inside the current one (false at its end); the text of
    // the current element (refused when it holds an element); past the end of the current element.
    bool readNextStartElement();
    QString readElementText();
    void skipCurrentElement();

private:
    struct Range {
        const char *begin;
        const char *end;
    };
    struct Attribute {
        Range name;
        Range value;
    };

    QXmlStreamReader::TokenType refuse();
    bool readDeclaration();
    QXmlStreamReader::TokenType startTag();
    QXmlStreamReader::TokenType endTag();
    QXmlStreamReader::TokenType characters();
    bool readAttribute();
    bool prefixesDeclared();

    const char *p;
    const char *end;
    QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
    const char *nameBegin = nullptr;
    qsizetype nameLength = 0;
    std::vector<Attribute> attributes; // of the current start element
    std::vector<Range> open;           // the names of the open elements, outermost first
    std::vector<Range> rootPrefixes;   // the prefixes the root element declares
    Range text{nullptr, nullptr};      // the current Characters token, as written
    bool started = false;
    bool selfClosing = false; // the current start element ends with "/>": its end comes next
    bool rootClosed = false;
    bool done = false;
    bool failed = false;
};
