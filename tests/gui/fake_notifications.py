#!/usr/bin/env python3
"""A fake desktop notification service (org.freedesktop.Notifications) on
the session bus. Every Notify call is appended to the record file as one JSON
line; "ready" is written once the name is owned.

usage: fake_notifications.py RECORD_FILE
"""
import base64
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

RECORD = sys.argv[1]
INTERFACE = "org.freedesktop.Notifications"


def record(line):
    with open(RECORD, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Notifications(dbus.service.Object):
    next_id = 0

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u", byte_arrays=True)
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        entry = {
            "app_name": str(app_name),
            "replaces_id": int(replaces_id),
            "app_icon": str(app_icon),
            "summary": str(summary),
            "body": str(body),
            "actions": [str(a) for a in actions],
            "expire_timeout": int(expire_timeout),
            "hints": {},
        }
        for key, value in hints.items():
            if key == "image-data":
                width, height, stride, alpha, bits, channels, data = value
                entry["image"] = {
                    "width": int(width), "height": int(height), "rowstride": int(stride),
                    "has_alpha": bool(alpha), "bits_per_sample": int(bits), "channels": int(channels),
                    "data": base64.b64encode(bytes(data)).decode("ascii"),
                }
            else:
                entry["hints"][str(key)] = str(value)
        record(json.dumps(entry))
        Notifications.next_id += 1
        return Notifications.next_id

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "sound"]

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ["fake", "tests", "1.0", "1.2"]


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(INTERFACE, bus)
service = Notifications(bus, "/org/freedesktop/Notifications")
record("ready")
GLib.MainLoop().run()
