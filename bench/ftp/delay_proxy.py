#!/usr/bin/python3
"""A link with a round trip time, for benchmarks on one machine without netem.

Stands in front of an FTP server that listens on UPSTREAM (127.0.0.2) and
announces LISTEN (127.0.0.1) in its passive replies: the proxy listens on
LISTEN at the server's control port and at every port of its passive range,
and joins each connection to the same port on UPSTREAM. Every chunk is
delivered, in each direction, half a round trip after it arrived, in order,
without holding back what follows; the end of a stream (or a reset) travels
the same way behind the last chunk. Opening a connection costs nothing.

  delay_proxy.py --rtt-ms 20 --passive-ports 100 --stats FILE

prints "CONTROL_PORT FIRST_PASSIVE_PORT LAST_PASSIVE_PORT" once it listens
(ports free on both addresses, the passive ones below the ephemeral range),
then runs until killed. SIGUSR1 writes what it saw since the last SIGUSR1 to
FILE (JSON) and starts counting anew:
  turns             on the control connections, how often the client spoke
                    after the server had spoken: each is a round trip the
                    client waited for
  commands, verbs   the command lines the clients sent, and per verb
  control_connections, data_connections
                    the connections opened
"""

import argparse
import asyncio
import collections
import json
import os
import random
import signal
import socket

# A receiver this far behind makes the sender wait (flow control, not delay).
HIGH_WATER = 16 * 1024 * 1024


class Counters:
    def __init__(self):
        self.reset()

    def reset(self):
        self.turns = 0
        self.commands = 0
        self.verbs = collections.Counter()
        self.control_connections = 0
        self.data_connections = 0

    def as_dict(self):
        return {"turns": self.turns, "commands": self.commands, "verbs": dict(self.verbs),
                "control_connections": self.control_connections,
                "data_connections": self.data_connections}


class Direction:
    """One direction of a joined pair: chunks wait here until they are due."""

    def __init__(self, loop, delay, source):
        self.loop = loop
        self.delay = delay
        self.source = source  # the Side whose reading pauses under back-pressure
        self.target = None    # the transport written to, once connected
        self.queue = collections.deque()
        self.timer = None

    def push(self, item):
        self.queue.append((self.loop.time() + self.delay, item))
        if self.timer is None:
            self.schedule()

    def schedule(self):
        if self.queue and self.target is not None:
            self.timer = self.loop.call_at(self.queue[0][0], self.flush)
        else:
            self.timer = None

    def connected(self, transport):
        self.target = transport
        if self.timer is None:
            self.schedule()

    def flush(self):
        now = self.loop.time()
        while self.queue and self.queue[0][0] <= now:
            _, item = self.queue.popleft()
            if isinstance(item, bytes):
                self.target.write(item)
            elif item == "eof":
                if self.target.can_write_eof():
                    self.target.write_eof()
                self.source.peer_saw_eof()
            else:  # "reset"
                abort(self.target)
                self.queue.clear()
        self.schedule()
        if self.target.get_write_buffer_size() > HIGH_WATER:
            self.source.pause()


def abort(transport):
    sock = transport.get_extra_info("socket")
    if sock is not None:
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        except OSError:
            pass
    transport.abort()


class Side(asyncio.Protocol):
    """One end of a joined pair: what it reads goes out of the other end."""

    def __init__(self, pair, name):
        self.pair = pair
        self.name = name
        self.transport = None
        self.outgoing = None  # Direction carrying what this side reads
        self.eof_delivered = False
        self.paused = False

    def connection_made(self, transport):
        self.transport = transport
        transport.set_write_buffer_limits(high=HIGH_WATER // 2)
        transport.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def data_received(self, data):
        self.pair.saw(self.name, data)
        self.outgoing.push(bytes(data))

    def eof_received(self):
        self.outgoing.push("eof")
        return True  # keep the other direction open

    def connection_lost(self, exc):
        if not self.eof_delivered or exc is not None:
            self.outgoing.push("reset")

    def peer_saw_eof(self):
        self.eof_delivered = True
        self.pair.maybe_close()

    def pause(self):
        if not self.paused:
            self.paused = True
            self.transport.pause_reading()

    def pause_writing(self):
        pass

    def resume_writing(self):
        # The other side's reader may go on.
        other = self.pair.other(self)
        if other.paused:
            other.paused = False
            other.transport.resume_reading()


class Pair:
    def __init__(self, loop, delay, counters, control):
        self.counters = counters
        self.control = control
        self.client = Side(self, "client")
        self.server = Side(self, "server")
        self.client.outgoing = Direction(loop, delay, self.client)
        self.server.outgoing = Direction(loop, delay, self.server)
        self.last_speaker = "server"
        self.line = b""

    def other(self, side):
        return self.server if side is self.client else self.client

    def saw(self, who, data):
        if not self.control:
            return
        if who == "client":
            if self.last_speaker != "client":
                self.counters.turns += 1
            self.line += data
            *lines, self.line = self.line.split(b"\r\n")
            for line in lines:
                self.counters.commands += 1
                self.counters.verbs[line.split(b" ", 1)[0].decode("ascii", "replace").upper()] += 1
        self.last_speaker = who

    def maybe_close(self):
        if self.client.eof_delivered and self.server.eof_delivered:
            self.client.transport.close()
            self.server.transport.close()


def free_on_both(port, listen, upstream):
    for address in (listen, upstream):
        probe = socket.socket()
        try:
            probe.bind((address, port))
        except OSError:
            return False
        finally:
            probe.close()
    return True


async def serve(args):
    loop = asyncio.get_running_loop()
    counters = Counters()
    delay = args.rtt_ms / 2000.0

    def make_handler(port, control):
        def factory():
            pair = Pair(loop, delay, counters, control)
            if control:
                counters.control_connections += 1
            else:
                counters.data_connections += 1

            async def connect_upstream():
                try:
                    transport, _ = await loop.create_connection(
                        lambda: pair.server, args.upstream, port)
                except OSError:
                    if pair.client.transport is not None:
                        abort(pair.client.transport)
                    return
                pair.client.outgoing.connected(transport)
                pair.server.outgoing.connected(pair.client.transport)

            loop.create_task(connect_upstream())
            return pair.client
        return factory

    listeners = []
    # The control port: free on both addresses.
    while True:
        probe = socket.socket()
        probe.bind((args.listen, 0))
        control_port = probe.getsockname()[1]
        probe.close()
        if free_on_both(control_port, args.listen, args.upstream):
            break
    # The passive range: below the ephemeral ports, free on both addresses.
    for _ in range(200):
        first = random.randrange(20000, 32000 - args.passive_ports)
        ports = range(first, first + args.passive_ports)
        if all(free_on_both(port, args.listen, args.upstream) for port in ports):
            break
    else:
        raise SystemExit("no free passive port range")
    for port in [control_port, *ports]:
        server = await loop.create_server(make_handler(port, port == control_port),
                                          args.listen, port, reuse_address=True)
        listeners.append(server)

    def dump():
        temporary = args.stats + ".tmp"
        with open(temporary, "w", encoding="utf-8") as out:
            json.dump(counters.as_dict(), out)
        os.replace(temporary, args.stats)
        counters.reset()

    loop.add_signal_handler(signal.SIGUSR1, dump)
    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    print(control_port, ports[0], ports[-1], flush=True)
    await stop


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", default="127.0.0.1")
    parser.add_argument("--upstream", default="127.0.0.2")
    parser.add_argument("--rtt-ms", type=float, required=True)
    parser.add_argument("--passive-ports", type=int, default=100)
    parser.add_argument("--stats", required=True)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
