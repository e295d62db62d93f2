"""Writes the completion chime: 0.9 s of two plucked strings, E6 on the left
and B6 on the right, as 16-bit stereo WAV at 44100 Hz.

usage: python3 alert_sound.py OUTPUT.wav

Plucked strings by the Karplus-Strong method (a burst of noise fed back
through an averaging delay line one period long), from a fixed seed so that
every build makes the same file; a 5 ms quarter-sine fade-in, a quarter-sine
fade-out over the last 0.6 s, peak at 0.6 of full scale.
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
SECONDS = 0.9
FADE_IN = 0.005
FADE_OUT = 0.6
PEAK = 0.6
E6, B6 = 1318.51, 1975.53


def pluck(frequency, count, generator):
    period = max(2, int(round(RATE / frequency)))
    line = [generator.uniform(-1.0, 1.0) for _ in range(period)]
    mean = sum(line) / period
    line = [value - mean for value in line]   # no offset: the line keeps it for ever
    samples = []
    for i in range(count):
        current = line[i % period]
        samples.append(current)
        line[i % period] = 0.996 * 0.5 * (current + line[(i + 1) % period])
    return samples


def envelope(i, count):
    t = i / RATE
    gain = 1.0
    if t < FADE_IN:
        gain *= math.sin(0.5 * math.pi * t / FADE_IN)
    left = (count - i) / RATE
    if left < FADE_OUT:
        gain *= math.sin(0.5 * math.pi * left / FADE_OUT)
    return gain


def main():
    count = int(RATE * SECONDS)
    generator = random.Random(1055)
    channels = [[s * envelope(i, count) for i, s in enumerate(pluck(note, count, generator))] for note in (E6, B6)]
    scale = PEAK / (max(abs(s) for channel in channels for s in channel) or 1.0)
    frames = bytearray()
    for i in range(count):
        for channel in channels:
            frames += struct.pack("<h", int(round(channel[i] * scale * 32767)))
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
