#!/usr/bin/env python3
"""Fake desktop services on a private D-Bus: the file manager
(org.freedesktop.FileManager1) and the login manager's sleep inhibitor
(org.freedesktop.login1). Every call is appended to the record file, one
line each; "ready" is written once both names are owned.

usage: fake_services.py RECORD_FILE   (bus from DBUS_SESSION_BUS_ADDRESS)
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

RECORD = sys.argv[1]


def record(line):
    with open(RECORD, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        record("ShowItems " + " ".join(str(u) for u in uris) + " startup=" + str(startup_id))


class LoginManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        record("Inhibit what=%s who=%s why=%s mode=%s" % (what, who, why, mode))

        def released(fd, condition):
            record("Released what=%s" % what)
            os.close(fd)
            return False

        GLib.io_add_watch(read_end, GLib.IO_HUP | GLib.IO_ERR, released)
        handle = dbus.types.UnixFd(write_end)   # keeps its own copy
        os.close(write_end)
        return handle


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    names = [dbus.service.BusName("org.freedesktop.FileManager1", bus),
             dbus.service.BusName("org.freedesktop.login1", bus)]
    objects = [FileManager(bus, "/org/freedesktop/FileManager1"),
               LoginManager(bus, "/org/freedesktop/login1")]
    record("ready")
    loop = GLib.MainLoop()
    loop.run()
    del names, objects


if __name__ == "__main__":
    main()
