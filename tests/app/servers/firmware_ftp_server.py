# Loopback firmware server for the update tests: user and password from the
# arguments, read-only on the given folder. Prints its port.
import os
import sys
import threading
import time

# Ends with the test that started it, even when the test could not stop it.
_parent = os.getppid()


def _watch_parent():
    while os.getppid() == _parent:
        time.sleep(0.2)
    os._exit(0)


threading.Thread(target=_watch_parent, daemon=True).start()
import logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
FTPHandler.authorizer = authorizer
FTPHandler.banner = "test server"
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
