#!/usr/bin/env python3
"""Opens one password envelope the way the service does, with the service's
key pair: "#PWD_INSTAGRAM_BROWSER:<version>:<time>:<Base64>".

Usage: open_envelope.py SECRET_KEY_HEX ENVELOPE [TIME_TEXT]
Prints the password as hex and exits 0, or names the failed check and exits 1.
TIME_TEXT replaces the envelope's time as additional data (a changed time
must fail the tag check).
"""
import sys

from envelope import open_envelope

secret = bytes.fromhex(sys.argv[1])
envelope = sys.argv[2]
time_text = sys.argv[3] if len(sys.argv) > 3 else None
password, failure = open_envelope(secret, envelope, time_text)
if failure:
    print(failure)
    sys.exit(1)
print(password.hex())
