# Loopback firmware server for the update tests: user and password from the
# arguments, read-only on the given folder. Prints its port.
# An optional fourth argument paces every download to that many bytes a
# second, in small steady pieces (a slow link); an optional fifth argument
# "stall" stops sending after half of each file, with the connection kept
# open (a server that falls silent).
import sys

import parent_watch  # noqa: F401  (ends the server with its test)
import logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
rate = int(sys.argv[4]) if len(sys.argv) > 4 else 0
stall = len(sys.argv) > 5 and sys.argv[5] == "stall"
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
FTPHandler.authorizer = authorizer
FTPHandler.banner = "test server"


class PacedDTPHandler(ThrottledDTPHandler):
    """Sends pieces of a tenth of the rate, each followed by the pause its
    size takes at the rate: the bytes flow steadily, never in bursts."""

    write_limit = rate

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self.ac_out_buffer_size = max(1, rate // 10)
        self._sent = 0
        self._half = None

    def _throttle_bandwidth(self, len_chunk, max_speed):
        self._sent += len_chunk
        if self._half is None and self.file_obj is not None:
            try:
                import os
                self._half = os.fstat(self.file_obj.fileno()).st_size // 2
            except (OSError, AttributeError, ValueError):
                self._half = -1
        self.del_channel()
        self._cancel_throttler()
        if stall and self._half is not None and self._half >= 0 and self._sent >= self._half:
            return  # silent from here on, the connection kept open

        def resume():
            self.add_channel(events=self.ioloop.WRITE)

        self._throttler = self.ioloop.call_later(
            len_chunk / max_speed, resume, _errback=self.handle_error)


if rate > 0:
    FTPHandler.dtp_handler = PacedDTPHandler
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
