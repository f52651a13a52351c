/*
 * Reads a small subset of XML through the calls a QXmlStreamReader user makes, and sets failed for
 * anything outside it, such as a byte order mark, comments, CDATA, document types, processing
 * instructions, prefixed elements or undeclared attribute prefixes, so the caller can hand such
 * text to the full reader. The constructor checks the characters of the whole buffer once;
 * readNext then walks the bytes with p, keeping the open element names on a stack and the current
 * tag's attributes in a list. Names, values and text are ranges into the bytes given to the
 * constructor, decoded only when asked for, so that buffer must outlive the reader. Once failed is
 * set, every later readNext returns Invalid.
 */
#include "PlainXml.h"

#include <cstring>
#include <string_view>

namespace {

// Carriage returns are refused before, so XML's white space is these three here.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}
// Names are kept to ASCII; any other name goes to the full reader.
bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string_view view(const char *begin, const char *end)
{
    return {begin, size_t(end - begin)};
}

// Valid UTF-8 of characters XML allows, without carriage returns (which XML turns into line feeds).
bool plainCharacters(const char *begin, const char *end)
{
    // Walks the bytes once. ASCII controls other than tab and line feed are refused, and so are
    // continuation bytes, C0, C1 and F5 to FF as lead bytes, which shuts out overlong two-byte
    // forms.
    const auto *s = reinterpret_cast<const unsigned char *>(begin);
    const auto *stop = reinterpret_cast<const unsigned char *>(end);
    while (s < stop) {
        const unsigned c = *s;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n')
                return false;
            ++s;
            continue;
        }
        int more = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs more bytes after it: with two bytes left and a three-byte lead (more
        // 2), stop - s is 2 and the sequence is cut off.
        if (stop - s <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i] & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, code points above 10FFFF, UTF-16 surrogates
        // and the non-characters FFFE and FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return false;
        s += more + 1;
    }
    return true;
}

bool isXmlChar(char32_t c)
{
    // Used only on the values of numeric references; the byte checks of plainCharacters cover the
    // text itself.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character a reference names ("lt", "#65", "#x41", between '&' and ';'); 0 when XML defines none.
char32_t referenced(std::string_view name)
{
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    // Example: "#x41" is hex with digits "41", value 0x41 = 65, the character 'A'; "#65" gives the
    // same in decimal.
    if (name.size() < 2 || name[0] != '#')
        return 0;
    // Only a lower-case x marks hex.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the value within 32 bits: eight hex digits reach 0xFFFFFFFF and
    // eight decimal ones 99999999, both then refused by isXmlChar.
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        value = value * (hex ? 16 : 10) + char32_t(digit);
    }
    // A reference to a character XML does not allow, #0 among them, gives 0 and so is refused.
    return isXmlChar(value) ? value : 0;
}

// Calls take(character, afterReference) for each reference of a text as written; false at one XML does not
// define.
template <typename Take> bool forEachReference(const char *begin, const char *end, Take take)
{
    for (const char *s = begin; s < end;) {
        // A reference runs from '&' to the next ';': in "a & b;" the name " b" is none XML
        // defines, so the whole text is refused.
        const char *amp = static_cast<const char *>(std::memchr(s, '&', size_t(end - s)));
        if (!amp)
            return true;
        const char *semicolon = static_cast<const char *>(std::memchr(amp, ';', size_t(end - amp)));
        if (!semicolon)
            return false;
        const char32_t c = referenced(view(amp + 1, semicolon));
        if (c == 0)
            return false;
        // take gets the position of '&' and the character; a caller that needs the ';' finds it
        // again itself.
        take(amp, c);
        s = semicolon + 1;
    }
    return true;
}

bool referencesValid(const char *begin, const char *end)
{
    return forEachReference(begin, end, [](const char *, char32_t) {});
}

// Callers pass only values isXmlChar accepted, so the four-byte branch never sees more than
// 10FFFF.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A text as written (references already checked) as the text it stands for.
QString decoded(const char *begin, const char *end)
{
    // A text without '&' is decoded as it stands.
    if (!std::memchr(begin, '&', size_t(end - begin)))
        return QString::fromUtf8(begin, end - begin);
    QByteArray out;
    out.reserve(end - begin);
    const char *from = begin;
    // Copies the bytes between references and the UTF-8 of each referenced character; the result
    // of forEachReference is ignored as the text was checked when it was read.
    forEachReference(begin, end, [&](const char *amp, char32_t c) {
        out.append(from, amp - from);
        appendUtf8(out, c);
        from = static_cast<const char *>(std::memchr(amp, ';', size_t(end - amp))) + 1;
    });
    out.append(from, end - from);
    return QString::fromUtf8(out);
}

} // namespace

PlainXml::PlainXml(const QByteArray &bytes) : p(bytes.constData()), end(bytes.constData() + bytes.size())
{
    // With a byte order mark refused, a declaration, when there is one, starts the buffer.
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark || !plainCharacters(p, end))
        failed = true;
}

QXmlStreamReader::TokenType PlainXml::refuse()
{
    // type is set to Invalid too, so readNextStartElement and skipCurrentElement stop on it.
    failed = true;
    return type = QXmlStreamReader::Invalid;
}

QXmlStreamReader::TokenType PlainXml::readNext()
{
    if (failed)
        return QXmlStreamReader::Invalid;
    if (done)
        return type = QXmlStreamReader::EndDocument;
    // The first call gives StartDocument whether or not a declaration is present; a malformed one
    // is refused.
    if (!started) {
        started = true;
        return readDeclaration() ? type = QXmlStreamReader::StartDocument : refuse();
    }
    // The self-closing tag was returned as StartElement on the previous call; this call gives its
    // EndElement and pops its name.
    if (selfClosing) {
        selfClosing = false;
        open.pop_back();
        rootClosed = open.empty();
        return type = QXmlStreamReader::EndElement;
    }
    for (;;) {
        if (p == end) {
            // The end is a proper end only once the root has closed; an empty document, or one
            // with an element still open, is refused.
            if (!rootClosed)
                return refuse();
            done = true;
            return type = QXmlStreamReader::EndDocument;
        }
        if (*p == '<') {
            if (end - p >= 2 && p[1] == '/')
                return endTag();
            if (end - p >= 2 && (p[1] == '!' || p[1] == '?'))
                return refuse(); // a comment, CDATA, a document type or a processing instruction
            return startTag();
        }
        // Inside the root everything up to the next '<' is text, white space included.
        if (!open.empty())
            return characters();
        while (p < end && isSpace(*p)) // outside the root element only white space
            ++p;
        if (p < end && *p != '<')
            return refuse();
    }
}

// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, each part but the version optional, in this order.
bool PlainXml::readDeclaration()
{
    const std::string_view rest = view(p, end);
    // White space must follow "<?xml", so "<?xml-stylesheet" is no declaration; true is returned
    // and readNext then refuses the processing instruction.
    if (!rest.starts_with("<?xml") || rest.size() < 6 || !isSpace(rest[5]))
        return true; // none; a processing instruction then sends the text to the full reader
    // The first "?>" ends the declaration.
    const size_t close = rest.find("?>");
    if (close == std::string_view::npos)
        return false;
    const char *s = p + 5;
    const char *const stop = p + close;
    static const char *const names[] = {"version", "encoding", "standalone"};
    int next = 0; // the first part that may still come
    for (;;) {
        const char *before = s;
        while (s < stop && isSpace(*s))
            ++s;
        if (s == stop)
            break;
        const char *nameEnd = s;
        while (nameEnd < stop && isNameChar(*nameEnd))
            ++nameEnd;
        // The search starts at next, so parts keep their order: encoding after standalone matches
        // nothing and is refused. Example: version then standalone sets next to 1, then 3.
        int which = next;
        while (which < 3 && view(s, nameEnd) != names[which])
            ++which;
        // Each part must follow white space, and version must come first.
        if (s == before || which == 3 || (next == 0 && which != 0))
            return false;
        // No white space is allowed around '=' here, unlike in attributes.
        if (stop - nameEnd < 2 || nameEnd[0] != '=' || (nameEnd[1] != '"' && nameEnd[1] != '\''))
            return false;
        const char *valueBegin = nameEnd + 2;
        const char *valueEnd =
            static_cast<const char *>(std::memchr(valueBegin, nameEnd[1], size_t(stop - valueBegin)));
        if (!valueEnd)
            return false;
        const QByteArray value(valueBegin, valueEnd - valueBegin);
        // version must be 1.0, encoding UTF-8 in any case, standalone yes or no.
        const bool good = which == 0   ? value == "1.0"
                          : which == 1 ? value.compare("UTF-8", Qt::CaseInsensitive) == 0
                                       : (value == "yes" || value == "no");
        if (!good)
            return false;
        next = which + 1;
        s = valueEnd + 1;
    }
    // A declaration without parts, such as "<?xml ?>", is refused.
    if (next == 0)
        return false;
    p = stop + 2;
    return true;
}

QXmlStreamReader::TokenType PlainXml::startTag()
{
    const char *s = p + 1;
    if (s == end || !isNameStart(*s))
        return refuse();
    const char *begin = s;
    while (s < end && isNameChar(*s))
        ++s;
    if ((s < end && *s == ':') || rootClosed)
        return refuse(); // a prefixed element is left to the full reader's namespaces; a second root is wrong
    nameBegin = begin;
    nameLength = s - begin;
    // Attributes belong to the current start tag only; each start tag clears them.
    attributes.clear();
    p = s;
    for (;;) {
        const char *before = p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return refuse();
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (end - p < 2 || p[1] != '>')
                return refuse();
            p += 2;
            selfClosing = true;
            break;
        }
        // p == before catches an attribute directly after the name or a value with no white space
        // between.
        if (p == before || !readAttribute()) // attributes stand apart by white space
            return refuse();
    }
    // Checked after all attributes are read, so the root may use a prefix it declares later in the
    // same tag.
    if (!prefixesDeclared())
        return refuse();
    // The stack holds ranges into the buffer; endTag compares the closing name with the top.
    open.push_back({begin, s});
    return type = QXmlStreamReader::StartElement;
}

bool PlainXml::readAttribute()
{
    // The checks below compare each attribute with the others; no writer gives an element more than a few.
    constexpr size_t MaxAttributes = 32;
    const char *begin = p;
    if (!isNameStart(*p) || attributes.size() >= MaxAttributes)
        return false;
    while (p < end && isNameChar(*p))
        ++p;
    // One prefix at most: a second colon ends the name and then fails the '=' check.
    if (p < end && *p == ':') {
        ++p;
        if (p == end || !isNameStart(*p))
            return false;
        while (p < end && isNameChar(*p))
            ++p;
    }
    const Range name{begin, p};
    while (p < end && isSpace(*p))
        ++p;
    if (p == end || *p != '=')
        return false;
    ++p;
    while (p < end && isSpace(*p))
        ++p;
    if (p == end || (*p != '"' && *p != '\''))
        return false;
    const char quote = *p++;
    const char *valueEnd = static_cast<const char *>(std::memchr(p, quote, size_t(end - p)));
    if (!valueEnd)
        return false;
    // '<' is wrong in a value; tabs and line feeds would become spaces there.
    for (const char *c = p; c < valueEnd; ++c)
        if (*c == '<' || *c == '\t' || *c == '\n')
            return false;
    if (!referencesValid(p, valueEnd))
        return false;
    for (const Attribute &a : attributes)
        if (view(a.name.begin, a.name.end) == view(name.begin, name.end))
            return false; // given twice
    // The value range leaves out the quotes; references stay undecoded until attribute() is
    // called.
    attributes.push_back({name, {p, valueEnd}});
    p = valueEnd + 1;
    return true;
}

// Prefixes of attributes are declared on the root element (or are "xml"); anything else is left to the full
// reader, and so are two prefixed attributes of one local name.
bool PlainXml::prefixesDeclared()
{
    const bool root = open.empty();
    std::vector<std::string_view> locals;
    for (const Attribute &a : attributes) {
        const std::string_view name = view(a.name.begin, a.name.end);
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view prefix = name.substr(0, colon);
        const std::string_view local = name.substr(colon + 1);
        if (prefix == "xmlns") {
            // Declarations are taken only on the root, may not bind xml or xmlns, and need a
            // value; the prefix is recorded without "xmlns:".
            if (!root || local == "xml" || local == "xmlns" || a.value.begin == a.value.end)
                return false;
            rootPrefixes.push_back({a.name.begin + colon + 1, a.name.end});
            continue;
        }
        // Two prefixed attributes with one local name are refused, as their prefixes might name
        // one namespace.
        for (const std::string_view other : locals)
            if (other == local)
                return false;
        locals.push_back(local);
    }
    for (const Attribute &a : attributes) {
        const std::string_view name = view(a.name.begin, a.name.end);
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view prefix = name.substr(0, colon);
        // Second pass: each prefix must be xml, xmlns or declared on the root; an unprefixed xmlns
        // has no colon and passes as a plain attribute.
        bool declared = prefix == "xml" || prefix == "xmlns";
        for (const Range &r : rootPrefixes)
            declared = declared || view(r.begin, r.end) == prefix;
        if (!declared)
            return false;
    }
    return true;
}

QXmlStreamReader::TokenType PlainXml::endTag()
{
    const char *s = p + 2;
    const char *begin = s;
    if (s == end || !isNameStart(*s))
        return refuse();
    while (s < end && isNameChar(*s))
        ++s;
    const char *nameEnd = s;
    while (s < end && isSpace(*s))
        ++s;
    // The closing name must equal the innermost open name exactly; white space may come before
    // '>'.
    if (s == end || *s != '>' || open.empty() || view(open.back().begin, open.back().end) != view(begin, nameEnd))
        return refuse();
    nameBegin = begin;
    nameLength = nameEnd - begin;
    // rootClosed turns true when the root's own end tag is read; startTag then refuses any further
    // element.
    open.pop_back();
    rootClosed = open.empty();
    p = s + 1;
    return type = QXmlStreamReader::EndElement;
}

QXmlStreamReader::TokenType PlainXml::characters()
{
    // Text runs to the next '<'.
    const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
    if (!lt) // the text runs to the end inside an open element
        return refuse();
    // XML forbids "]]>" in character data; references are only checked here and decoded later.
    if (view(p, lt).find("]]>") != std::string_view::npos || !referencesValid(p, lt))
        return refuse();
    text = {p, lt};
    p = lt;
    return type = QXmlStreamReader::Characters;
}

QString PlainXml::attribute(QLatin1StringView qualifiedName) const
{
    // Matches the qualified name byte for byte, prefix included; a missing attribute and an empty
    // value both give an empty QString.
    const std::string_view wanted(qualifiedName.data(), size_t(qualifiedName.size()));
    for (const Attribute &a : attributes)
        if (view(a.name.begin, a.name.end) == wanted)
            return decoded(a.value.begin, a.value.end);
    return {};
}

bool PlainXml::readNextStartElement()
{
    // Text between elements is skipped; an end element, the end of the document or a refusal gives
    // false.
    while (readNext() != QXmlStreamReader::Invalid) {
        if (type == QXmlStreamReader::EndElement || type == QXmlStreamReader::EndDocument)
            return false;
        if (type == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

QString PlainXml::readElementText()
{
    // Called when not at a start element, it sets failed but leaves type as it was.
    if (type != QXmlStreamReader::StartElement) {
        failed = true;
        return {};
    }
    QString result;
    for (;;) {
        // A self-closing element gives an empty string here, as the next token is its EndElement.
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            result += decoded(text.begin, text.end);
            break;
        case QXmlStreamReader::EndElement:
            return result;
        // EndDocument and Invalid also end up here.
        default: // an element inside: QXmlStreamReader calls that an error
            failed = true;
            return {};
        }
    }
}

void PlainXml::skipCurrentElement()
{
    // Starts at depth 1 for the current start element and returns after its matching end element,
    // after a refusal or at the end of the document.
    int depth = 1;
    while (depth > 0 && readNext() != QXmlStreamReader::Invalid) {
        if (type == QXmlStreamReader::EndElement)
            --depth;
        else if (type == QXmlStreamReader::StartElement)
            ++depth;
        else if (type == QXmlStreamReader::EndDocument)
            return;
    }
}
