// The HTML tree: libgumbo's fragment import and its limits, the fragment serialisation, and
// browser-like white-space collapsing; hostile depth and size neither crash nor take the stack.
#include "ui/quillane/business_logic/html/collapse_whitespace.h"
#include "ui/quillane/business_logic/html/html_import.h"
#include "ui/quillane/business_logic/html/html_serializer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillane::html {
namespace {

// Only for input within the limits, since a refused parse gives null and the result is
// dereferenced here.
QString roundTrip(const char* html) { return serializeChildren(*HtmlImport::parseFragment(QByteArray(html))); }

// collapseWhitespace changes the fragment in place, so the tree is written after it.
QString collapsed(const char* html) {
    auto fragment = HtmlImport::parseFragment(QByteArray(html));
    collapseWhitespace(*fragment);
    return serializeChildren(*fragment);
}

TEST(HtmlImportTest, ReadsAFragmentAsTheBodyWould) {
    // The input mixes upper-case names, three ways of quoting values and an entity, and opens with
    // a style element that must stay in the fragment.
    auto fragment = HtmlImport::parseFragment(
        QByteArray("<style>p{}</style><P Data-Type=\"todo_item\" data-done='true' id=x>Fish &amp; <B>chips</B></P><!-- note -->"));
    ASSERT_TRUE(fragment);
    // Fatal on failure, because the lines below index children 0 to 2.
    ASSERT_EQ(fragment->children().size(), 3u);
    const HtmlNode& style = *fragment->children()[0];
    EXPECT_TRUE(style.isElement(QStringLiteral("style")));
    EXPECT_EQ(style.textContent(), QStringLiteral("p{}"));
    const HtmlNode& p = *fragment->children()[1];
    EXPECT_TRUE(p.isElement(QStringLiteral("p")));
    // Expected in source order, with names lower-cased and the quotes gone.
    const QList<HtmlNode::Attribute> attributes{{QStringLiteral("data-type"), QStringLiteral("todo_item")},
                                                {QStringLiteral("data-done"), QStringLiteral("true")},
                                                {QStringLiteral("id"), QStringLiteral("x")}};
    EXPECT_EQ(p.attributes(), attributes);
    EXPECT_EQ(p.textContent(), QStringLiteral("Fish & chips"));
    // Child 0 is the text before the b element.
    EXPECT_TRUE(p.children()[1]->isElement(QStringLiteral("b")));
    EXPECT_EQ(fragment->children()[2]->kind(), HtmlNode::Kind::Comment);
    EXPECT_EQ(fragment->children()[2]->data(), QStringLiteral(" note "));
}

TEST(HtmlImportTest, UnknownElementsKeepTheirLowerCaseName) {
    // The name is read from the source tag and has to end at the space before a=1.
    auto fragment = HtmlImport::parseFragment(QByteArray("<My-Widget a=1>x</My-Widget>"));
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->children()[0]->tagName(), QStringLiteral("my-widget"));
}

TEST(HtmlSerializerTest, WritesTheStandardFragmentSerialisation) {
    struct Case {
        const char* html;
        const char* written;
    };
    // In text the double quote stays as it is, in an attribute value it becomes an entity, and
    // inside script even "<" and "&" stay bare. The href case also shows single quotes written
    // back as double ones.
    const std::vector<Case> cases{
        {"<p>a &lt; b &amp; c &gt; d&nbsp;e \"q\"</p>", "<p>a &lt; b &amp; c &gt; d&nbsp;e \"q\"</p>"},
        {"<a href='x?a=1&amp;b=\"2\"'>l</a>", "<a href=\"x?a=1&amp;b=&quot;2&quot;\">l</a>"},
        {"<p>one<br>two</p><hr><p><img src=\"u\" alt=\"\"></p>", "<p>one<br>two</p><hr><p><img src=\"u\" alt=\"\"></p>"},
        {"<script>if (a < b && c) {}</script>", "<script>if (a < b && c) {}</script>"},
        {"<ul data-type=\"todo_list\"><li data-type=\"todo_item\" data-done=\"false\">t</li></ul>",
         "<ul data-type=\"todo_list\"><li data-type=\"todo_item\" data-done=\"false\">t</li></ul>"},
        {"text<!--c-->", "text<!--c-->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(roundTrip(c.html), QString::fromUtf8(c.written));
    }
}

TEST(HtmlSerializerTest, WritesABuiltTreeWithAttributesInTheirOrder) {
    auto root = HtmlNode::fragment();
    // append returns the added node, so the second call puts li inside ul.
    HtmlNode* li = root->append(HtmlNode::element(QStringLiteral("ul")))->append(HtmlNode::element(QStringLiteral("li")));
    li->setAttribute(QStringLiteral("data-type"), QStringLiteral("todo_item"));
    li->setAttribute(QStringLiteral("data-done"), QStringLiteral("false"));
    // Setting data-type again changes its value but not its place ahead of data-done.
    li->setAttribute(QStringLiteral("data-type"), QStringLiteral("x"));
    li->append(HtmlNode::text(QStringLiteral("<b>")));
    EXPECT_EQ(serializeChildren(*root), QStringLiteral("<ul><li data-type=\"x\" data-done=\"false\">&lt;b&gt;</li></ul>"));
}

TEST(CollapseWhitespaceTest, CollapsesLikeABrowserRenders) {
    struct Case {
        const char* html;
        const char* collapsed;
    };
    // Spaces next to br are dropped, those next to img are kept. Text in pre or under the preserve
    // attribute is left alone, a comment vanishes without taking the space after it, and white
    // space between blocks goes entirely.
    const std::vector<Case> cases{
        {"\n  <p>\n    one\t  two \n  </p>\n  <p> three </p>\n", "<p>one two</p><p>three</p>"},
        {"<p><b>bold</b> <i>italic</i></p>", "<p><b>bold</b> <i>italic</i></p>"},
        {"<p>one <br> two</p>", "<p>one<br>two</p>"},
        {"<p>a <img src=\"x\"> b</p>", "<p>a <img src=\"x\"> b</p>"},
        {"<p data-quillane-whitespace=\"preserve\">  keep\n  this  </p>", "<p data-quillane-whitespace=\"preserve\">  keep\n  this  </p>"},
        {"<pre>  code\n   here </pre> after ", "<pre>  code\n   here </pre>after"},
        {"<p>x<!-- gone --> y</p>", "<p>x y</p>"},
        {"<div>one</div>   <div>two</div>", "<div>one</div><div>two</div>"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(collapsed(c.html), QString::fromUtf8(c.collapsed));
    }
}

TEST(HtmlImportTest, RefusesInputOverItsLimits) {
    QByteArray deep;
    // 200,000 tags of 5 bytes plus the x make 1,000,001 bytes, under kMaxBytes, so it is the tag
    // limit that refuses this.
    for (int i = 0; i < 200'000; ++i) deep += "<div>";
    deep += "x";
    EXPECT_EQ(HtmlImport::countTags(deep), 200'000);
    EXPECT_FALSE(HtmlImport::parseFragment(deep));

    // One tag and 20 MiB, so here the byte limit refuses.
    QByteArray large(20 * 1024 * 1024, 'a');
    large.prepend("<p>");
    EXPECT_FALSE(HtmlImport::parseFragment(large));

    // The 7 bytes left free are the "<p>" and "</p>" added next, which bring the input to exactly
    // kMaxBytes, still accepted.
    QByteArray atLimit(HtmlImport::kMaxBytes - 7, 'a');
    atLimit.prepend("<p>");
    atLimit.append("</p>");
    auto fragment = HtmlImport::parseFragment(atLimit);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->textContent().size(), HtmlImport::kMaxBytes - 7);
}

TEST(HtmlImportTest, DeepInputParsesWritesCollapsesAndGoesWithoutRecursion) {
    // Nesting within the tag limit goes through libgumbo; a deeper tree built directly checks
    // that the tree's own walks and its destruction keep off the call stack.
    QByteArray nested;
    // 5,000 tags are a tenth of kMaxTags. Each is followed by a space that the collapse must
    // remove, as no text comes before it.
    for (int i = 0; i < 5'000; ++i) nested += "<span> ";
    nested += "deep";
    auto fragment = HtmlImport::parseFragment(nested);
    ASSERT_TRUE(fragment);
    collapseWhitespace(*fragment);
    EXPECT_EQ(fragment->textContent(), QStringLiteral("deep"));
    EXPECT_TRUE(serializeChildren(*fragment).startsWith(QStringLiteral("<span><span>")));

    auto root = HtmlNode::fragment();
    HtmlNode* at = root.get();
    // Four times kMaxTags deep, which the import would refuse.
    for (int i = 0; i < 200'000; ++i) at = at->append(HtmlNode::element(QStringLiteral("b")));
    at->append(HtmlNode::text(QStringLiteral(" end ")));
    EXPECT_TRUE(at->hasParent(QStringLiteral("b")));
    collapseWhitespace(*root);
    EXPECT_EQ(root->textContent(), QStringLiteral("end"));
    // Each b element writes 3 characters to open and 4 to close, and "end" adds 3: 1,400,003 in
    // all.
    EXPECT_EQ(serializeChildren(*root).size(), 200'000 * 7 + 3);
    // Destroys the deep tree inside the test; at dangles from here on.
    root.reset();
}

}  // namespace
}  // namespace quillane::html
