"""Messages a real TWS session carries that our client never asks for: account
values, portfolio rows, account times and download ends, multi-account values
and PnL. They are recorded from tws-sim over a connection of their own and then
slipped between the frames of our client's session by a relay, which must not
change a single decoded value.
"""
import socket
import struct
import threading

# ACCT_VALUE, PORTFOLIO_VALUE, ACCT_UPDATE_TIME, ACCT_DOWNLOAD_END,
# ACCOUNT_UPDATE_MULTI, ACCOUNT_UPDATE_MULTI_END, PNL
FOREIGN_IDS = {"6", "7", "8", "54", "73", "74", "94"}
ACCOUNT = "DU1234567"


def frame(*fields):
    payload = "".join(f"{f}\0" for f in fields).encode()
    return struct.pack(">I", len(payload)) + payload


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_frame(sock):
    (length,) = struct.unpack(">I", read_exactly(sock, 4))
    return struct.pack(">I", length) + read_exactly(sock, length)


def message_id(raw):
    return raw[4:].split(b"\0", 1)[0].decode()


def record(port, client_id=9):
    """The simulator's own frames of those kinds, from a session that asks for them."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        version = b"v176..176"
        s.sendall(b"API\0" + struct.pack(">I", len(version)) + version)
        read_frame(s)  # server version and connection time
        s.sendall(frame(71, 2, client_id, ""))
        s.sendall(frame(6, 2, 1, ACCOUNT))              # account updates
        s.sendall(frame(76, 1, 7, ACCOUNT, "", 0))       # account updates multi
        s.sendall(frame(92, 8, ACCOUNT, ""))             # PnL
        recorded, ends = [], set()
        while ends != {"54", "74", "94"}:
            raw = read_frame(s)
            kind = message_id(raw)
            if kind in FOREIGN_IDS:
                recorded.append(raw)
            if kind in ("54", "74", "94"):
                ends.add(kind)
        return recorded


class Relay:
    """Forwards one client to the simulator and, after every frame the simulator
    sends once the handshake is done, slips in the next recorded frame."""

    def __init__(self, sim_port, frames):
        self.sim_port = sim_port
        self.frames = frames
        self.slipped = 0
        self.server = socket.create_server(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        client, _ = self.server.accept()
        upstream = socket.create_connection(("127.0.0.1", self.sim_port))
        threading.Thread(target=self._pump_up, args=(client, upstream), daemon=True).start()
        try:
            client.sendall(read_frame(upstream))  # the handshake's answer
            i = 0
            while True:
                client.sendall(read_frame(upstream))
                client.sendall(self.frames[i % len(self.frames)])
                self.slipped += 1
                i += 1
        except OSError:
            pass
        finally:
            client.close()
            upstream.close()

    @staticmethod
    def _pump_up(client, upstream):
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                upstream.sendall(data)
        except OSError:
            pass
        finally:
            try:
                upstream.shutdown(socket.SHUT_WR)
            except OSError:
                pass
