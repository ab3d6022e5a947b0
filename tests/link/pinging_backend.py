#!/usr/bin/env python3
"""A backend as they are commonly written: Python's websockets server over TLS, with
keep-alive pings of its own that drop a peer which does not answer in time.

On each link it sends the requests given on the command line, one every --gap
seconds, and prints "received <message>" for every message that comes back and
"link ended <close code>" when the link ends.
"""
import argparse
import asyncio
import ssl

import websockets


async def serve(args):
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(args.cert, args.key)

    async def session(link, _path=None):
        print("link opened", flush=True)
        try:
            for index, request in enumerate(args.request):
                if index:
                    await asyncio.sleep(args.gap)
                await link.send(request)
            async for message in link:
                print("received " + message, flush=True)
        except websockets.ConnectionClosed:
            pass
        print(f"link ended {link.close_code}", flush=True)

    async with websockets.serve(session, "localhost", args.port, ssl=tls,
                                ping_interval=args.ping_interval, ping_timeout=args.ping_timeout):
        print("listening", flush=True)
        await asyncio.Future()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--ping-interval", type=float, default=20)
    parser.add_argument("--ping-timeout", type=float, default=20)
    parser.add_argument("--gap", type=float, default=0.5)
    parser.add_argument("request", nargs="*")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
