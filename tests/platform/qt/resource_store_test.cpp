// Resources compiled into the test program (resources_test.qrc) through the resource store.
#include "platform/qt/qt_resource_store.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace qfpy::platform {
namespace {

// Reads resources compiled into the test program through QtResourceStore, which is asked by a type
// string and a numeric id. Its answer tests false when nothing is found and otherwise gives data()
// and size(). The first test compares the bytes with the file read through the resource path
// :/GIF/9001.gif, decodes them as a 3 by 2 image, and checks that later lookups keep the first
// span at the same address. The second test checks that unknown ids and types, and types that look
// like paths, give nothing.
TEST(QtResourceStore, GivesTheCompiledBytesByTypeAndIdAndKeepsThemValid)
{
    QtResourceStore store;
    const auto gif = store.Resource("GIF", 9001);
    ASSERT_TRUE(gif);
    QFile source(QStringLiteral(":/GIF/9001.gif"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray expected = source.readAll();
    ASSERT_EQ(gif->size(), static_cast<std::size_t>(expected.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(gif->data()), expected.size()), expected);
    const QImage image = QImage::fromData(expected, "GIF");
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 255));

    // Asking again, or for other resources meanwhile, leaves the first span where it was.
    for (int id = 0; id < 50; ++id)
        store.Resource("GIF", id);
    const auto again = store.Resource("GIF", 9001);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(), gif->data());
}

TEST(QtResourceStore, MissingTypesAndIdsAreEmpty)
{
    QtResourceStore store;
    const struct {
        const char* type;
        int id;
    } cases[] = {{"GIF", 9002}, {"GIF", -9001}, {"PNG", 9001}, {"", 9001}, {"../GIF", 9001}, {"GIF/..", 9001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
        EXPECT_FALSE(store.Resource(c.type, c.id));
    }
}

} // namespace
} // namespace qfpy::platform
