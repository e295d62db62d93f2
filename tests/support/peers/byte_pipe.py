"""One way of a relay between two loopback connections, for the peers that
tunnel or proxy."""
import asyncio


async def pipe(reader, writer):
    """Copies what `reader` receives to `writer` until it ends, then closes
    `writer`. A broken or cancelled connection ends it quietly."""
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        writer.close()
