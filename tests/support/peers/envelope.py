"""The service's side of the password envelope, for the test peers:
open_envelope(secret key, envelope text[, time text]) -> (password bytes, None)
or (None, the failed check)."""
import base64
import binascii

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from nacl.exceptions import CryptoError
from nacl.public import PrivateKey, SealedBox

PREFIX = "#PWD_INSTAGRAM_BROWSER"


def open_envelope(secret_key, envelope, time_text=None):
    fields = envelope.split(":")
    if len(fields) < 4 or fields[0] != PREFIX:
        return None, "prefix"
    version, time_field, data_text = ":".join(fields[1:-2]), fields[-2], fields[-1]
    del version
    try:
        data = base64.b64decode(data_text, validate=True)
    except (binascii.Error, ValueError):
        return None, "base64"
    if len(data) < 100:
        return None, "length"
    if data[0] != 1 or data[2] != 0x50 or data[3] != 0:
        return None, "header bytes"
    try:
        aes_key = SealedBox(PrivateKey(secret_key)).decrypt(data[4:84])
    except CryptoError:
        return None, "sealed key"
    aad = (time_text if time_text is not None else time_field).encode()
    try:
        password = AESGCM(aes_key).decrypt(bytes(12), data[100:] + data[84:100], aad)
    except InvalidTag:
        return None, "tag"
    return password, None
