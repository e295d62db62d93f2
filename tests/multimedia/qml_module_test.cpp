// The QML module "orvane.multimedia": the player's State values, the
// creatable surface, the uncreatable player.
#include "Multimedia/Qml/VideoPlayer.h"
#include "Multimedia/Qml/VideoSurface.h"

#include <QMetaType>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

TEST(MultimediaQmlModule, ViewsSeeStatesAndSurfaces)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The QML reads Player.PlayState and Player.PauseState as enum values without creating a
    // Player, and creates a VideoSurface inline.
    component.setData("import QtQuick 2.15\n"
                      "import orvane.multimedia 1.0\n"
                      "Item {\n"
                      "    property int playing: Player.PlayState\n"
                      "    property int paused: Player.PauseState\n"
                      "    property var surface: VideoSurface {}\n"
                      "}\n",
                      QUrl("qrc:/test.qml"));
    // create() gives null when the QML fails to load; the unique_ptr owns the root item, which is
    // deleted at the end of the test.
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();
    EXPECT_EQ(item->property("playing").toInt(), 1);
    EXPECT_EQ(item->property("paused").toInt(), 2);
    // qobject_cast yields null unless the property holds a VideoSurface, so an empty property also
    // fails.
    EXPECT_TRUE(qobject_cast<Multimedia::Qml::VideoSurface*>(item->property("surface").value<QObject*>()));

    // QMetaType::type returns UnknownType for a pointer type never registered, so each of these
    // names must be known to the meta-type system.
    for (const char* name : {"Multimedia::AudioPlayer *", "Multimedia::Qml::VideoPlayer *",
                             "Multimedia::Qml::VideoSurface *"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}

TEST(MultimediaQmlModule, PlayerCannotBeCreatedInQml)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Creating Player must fail: create() returns null and errorString carries the module's
    // uncreatable message.
    component.setData("import orvane.multimedia 1.0\nPlayer {}\n", QUrl("qrc:/player.qml"));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_FALSE(object);
    EXPECT_NE(component.errorString().indexOf("Can't create Player!"), -1) << component.errorString().toStdString();
}
