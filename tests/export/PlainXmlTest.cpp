// The fast reader of worksheet parts held to QXmlStreamReader's result: where it reads a part it must give
// the same rows and strings, and it must leave to QXmlStreamReader every part outside the plain form (which
// includes every malformed one, so that the error and its line come from there).
#include "XlsxReader.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

using xlsxreader::detail::Parser;

// Prepended by sheet unless a case passes another declaration, or an empty one to test a part
// without it.
const char *const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Default root: the spreadsheet namespace as the default namespace plus the r prefix; cases that
// test other roots pass their own.
const char *const Root = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// Wraps the given rows in sheetData and a closed worksheet element, so a case writes only what it
// varies; the pieces are joined as given, with no escaping.
QByteArray sheet(const char *sheetData, const char *root = Root, const char *declaration = Declaration)
{
    return QByteArray(declaration) + root + "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

// Rows as one comparable text: "number:cell|cell" a row.
QStringList shown(const SheetRows &rows)
{
    QStringList out;
    for (const SheetRow &row : rows)
        out << QString::number(row.number) + QLatin1Char(':') + row.cells.join(QLatin1Char('|'));
    return out;
}

// Shared strings for t="s" cells: only indexes 0 and 1 exist, so a cell pointing at 9 has no
// string.
const QStringList Shared{QStringLiteral("zero"), QStringLiteral("one")};

// plainReads true means both parsers must read the part and agree; false means the plain parser
// must return nullopt so the full one decides. Labels become test names, so they hold letters and
// digits only.
struct Case {
    const char *label;
    QByteArray xml;
    bool plainReads; // false: the part is left to QXmlStreamReader
};

// The cases fall in two groups: forms the usual writers produce (entity and character references,
// rich runs whose phonetic guide is left out, self-closing and unnumbered cells, formulas,
// booleans, errors, spaces inside tags, lower-case columns beyond Z), which the plain reader must
// read exactly as the full one; and everything else, down to CR LF that XML normalizes, an
// out-of-range shared index or a non-numeric row number.
class PlainXmlSheet : public ::testing::TestWithParam<Case> {};

TEST_P(PlainXmlSheet, ReadsAsQXmlStreamReaderDoesOrLeavesThePart)
{
    const Case c = GetParam();
    // Both parsers run on the same bytes and shared strings; only the Parser value selects which
    // reader sheetPart uses.
    const std::optional<SheetRows> full = xlsxreader::detail::sheetPart(c.xml, Shared, Parser::Full);
    const std::optional<SheetRows> plain = xlsxreader::detail::sheetPart(c.xml, Shared, Parser::Plain);
    if (!c.plainReads) {
        // The streamed message is evaluated only when the expectation fails, that is when plain
        // holds a value, so the dereference is valid then and prints the rows it should not have
        // read.
        EXPECT_FALSE(plain.has_value()) << shown(*plain).join(QLatin1Char('/')).toStdString();
        return;
    }
    ASSERT_TRUE(full.has_value());
    ASSERT_TRUE(plain.has_value());
    // Rows are compared through shown, so row numbers and every cell text must match.
    EXPECT_EQ(shown(*plain), shown(*full));
    // full must not be empty, or two empty results would agree without reading anything.
    EXPECT_FALSE(full->isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PlainXmlSheet, ::testing::Values(
    // What the usual writers give.
    Case{"Usual", sheet("<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.50</v></c>"
                        "<c r=\"C1\" t=\"s\"><v>1</v></c></row><row r=\"3\"><c r=\"B3\"><v>-7</v></c></row>"), true},
    Case{"ExcelRoot", sheet("<row r=\"1\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\" t=\"s\"><v>1</v></c></row>",
                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                            "mc:Ignorable=\"x14ac\" "
                            "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"), true},
    Case{"InlineStringsAndReferences",
         sheet("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a &amp; b &lt;c&gt; &#x41;&#66; &quot;&apos; "
               "\xE2\x84\x83 &#x1F600;</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  "
               "two\n lines </t></is></c><c r=\"C2\" t=\"inlineStr\"><is><t>a&#13;&#10;b_x0041_</t></is></c></row>"), true},
    Case{"RichRunsWithoutTheGuide",
         sheet("<row><c t=\"inlineStr\"><is><r><rPr><b/></rPr><t>Rich</t></r><r><t xml:space=\"preserve\"> text"
               "</t></r><rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></is></c></row>"), true},
    Case{"SelfClosingAndUnnumbered",
         sheet("<row><c/><c><v>1</v></c><c r=\"E1\"/><c><v>2</v></c></row><row/><row><c><v>3</v></c></row>"), true},
    Case{"FormulaBooleanErrorText",
         sheet("<row r=\"4\"><c r=\"A4\"><f>SUM(B1:B2)</f><v>3</v></c><c r=\"B4\" t=\"b\"><v>1</v></c>"
               "<c r=\"C4\" t=\"e\"><v>#N/A</v></c><c r=\"D4\" t=\"str\"><f>A1</f><v>x_x000D_y</v></c>"
               "<c r=\"E4\"><v>1e+20</v></c></row>"), true},
    Case{"SpacesInTags", sheet("<row\n r = '1' ><c\tr='A1'  t = 's' ><v >0</v ></c ></row >"), true},
    Case{"NoDeclaration", sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", Root, ""), true},
    Case{"SingleQuotedDeclaration", sheet("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>", Root,
                                          "<?xml version='1.0' encoding='utf-8' standalone='no'?>"), true},
    Case{"ColumnsBeyondZ", sheet("<row r=\"9\"><c r=\"AA9\"><v>1</v></c><c r=\"xfd9\"><v>2</v></c></row>"), true},
    // Outside the plain form: QXmlStreamReader reads these, or says what is wrong with them.
    Case{"Comment", sheet("<row r=\"1\"><!-- note --><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"Cdata", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<x>]]></t></is></c></row>"), false},
    Case{"PrefixedElements", "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row></x:sheetData>"
                             "</x:worksheet>", false},
    Case{"CarriageReturns", sheet("<row r=\"1\">\r\n<c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb</t></is></c></row>"),
         false},
    Case{"ByteOrderMark", "\xEF\xBB\xBF" + sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"DocumentType", QByteArray(Declaration) + "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>" + Root +
                         "<sheetData/></worksheet>", false},
    Case{"ProcessingInstruction", sheet("<row r=\"1\"><?pi x?><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"OtherEncoding", sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", Root,
                                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), false},
    Case{"MismatchedTags", sheet("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>"), false},
    Case{"UndefinedEntity", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>"), false},
    Case{"NullReference", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#0;</t></is></c></row>"), false},
    Case{"UndeclaredPrefix", sheet("<row r=\"1\" q:x=\"1\"><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"PrefixDeclaredBelowTheRoot", sheet("<row r=\"1\" xmlns:q=\"urn:q\" q:x=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
         false},
    Case{"AttributeTwice", sheet("<row r=\"1\" r=\"2\"><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"LessThanInAValue", sheet("<row r=\"1<\"><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"ElementInAValue", sheet("<row r=\"1\"><c r=\"A1\"><v><b/>1</v></c></row>"), false},
    Case{"CdataEndInText", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a]]>b</t></is></c></row>"), false},
    Case{"BrokenUtf8", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xC3(</t></is></c></row>"), false},
    Case{"ControlCharacter", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\x01</t></is></c></row>"), false},
    Case{"TextOutsideTheRoot", sheet("<row r=\"1\"/>") + "tail", false},
    Case{"SecondRoot", sheet("<row r=\"1\"/>") + "<worksheet/>", false},
    Case{"UnclosedRoot", QByteArray(Declaration) + Root + "<sheetData><row r=\"1\"/></sheetData>", false},
    Case{"Empty", QByteArray(), false},
    Case{"BadSharedIndex", sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>"), false},
    Case{"BadRowNumber", sheet("<row r=\"x\"><c r=\"A1\"><v>1</v></c></row>"), false},
    Case{"ManyAttributes", sheet(QByteArray("<row r=\"1\"").append([] {
             // Builds forty empty attributes on one row; the part stays well-formed, yet the plain
             // reader must leave it to the full one.
             QByteArray many;
             // Each pass appends a distinct name, so the row is not rejected for a repeated
             // attribute, which AttributeTwice covers.
             for (int i = 0; i < 40; ++i)
                 many += " a" + QByteArray::number(i) + "=\"\"";
             return many;
         }()).append("><c r=\"A1\"><v>1</v></c></row>").constData()), false}),
    [](const auto &info) { return std::string(info.param.label); });
// clang-format on

struct StringsCase {
    // Same shape as Case, for the shared-strings part; xml leaves out the declaration, which the
    // test prepends.
    const char *label;
    const char *xml;
    bool plainReads;
};

// Usual includes an empty t and preserved leading and trailing spaces; RichAndGuide must join its
// runs and drop the rPh guide; Unclosed lacks the closing sst and must be left to the full reader.
class PlainXmlStrings : public ::testing::TestWithParam<StringsCase> {};

TEST_P(PlainXmlStrings, ReadsAsQXmlStreamReaderDoesOrLeavesThePart)
{
    const StringsCase c = GetParam();
    // Prepending Declaration means every strings case starts with the same one, so these cases do
    // not vary it.
    const QByteArray xml = QByteArray(Declaration) + c.xml;
    // sharedStringsPart yields one string per si, in order; the plain list must equal the full one
    // string for string.
    const std::optional<QStringList> full = xlsxreader::detail::sharedStringsPart(xml, Parser::Full);
    const std::optional<QStringList> plain = xlsxreader::detail::sharedStringsPart(xml, Parser::Plain);
    if (!c.plainReads) {
        EXPECT_FALSE(plain.has_value());
        return;
    }
    ASSERT_TRUE(full.has_value());
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, *full);
    EXPECT_FALSE(full->isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PlainXmlStrings, ::testing::Values(
    StringsCase{"Usual", "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" "
                         "uniqueCount=\"3\"><si><t>\xE7\xAB\x99\xE5\x9C\xB0\xE5\x9D\x80</t></si><si><t>4X(D)100</t>"
                         "</si><si><t/></si><si><t xml:space=\"preserve\"> a &amp; b </t></si></sst>", true},
    StringsCase{"RichAndGuide", "<sst><si><r><t>A</t></r><r><rPr><i/></rPr><t>B</t></r><rPh><t>c</t></rPh>"
                                "<phoneticPr fontId=\"1\"/></si></sst>", true},
    StringsCase{"Escapes", "<sst><si><t>_x005F_x0041_ _x0041_</t></si></sst>", true},
    StringsCase{"Comment", "<sst><!-- c --><si><t>a</t></si></sst>", false},
    StringsCase{"ElementInText", "<sst><si><t>a<b/></t></si></sst>", false},
    StringsCase{"Unclosed", "<sst><si><t>a</t></si>", false}),
    [](const auto &info) { return std::string(info.param.label); });
// clang-format on

} // namespace
