# Imported first by the loopback servers of the tests: the server ends with
# the test that started it, even when the test could not stop it.
import os
import threading
import time

_parent = os.getppid()


def _watch_parent():
    while os.getppid() == _parent:
        time.sleep(0.2)
    os._exit(0)


threading.Thread(target=_watch_parent, daemon=True).start()
