"""The language server: `rilo-native server`, for editors."""
import sys

# How long a change waits for the edits that follow it: an editor sends the changes of one
# operation (a paste over a selection, a formatting) as a burst a few milliseconds long.
DEFAULT_DEBOUNCE_MS = 20


def serve(version: str, debounce: float) -> int:
    """Serves one client over standard input and output until it says exit; the exit status
    is 0 when the client asked the server to shut down first, as the protocol has it."""
    from rilo_native_cli.server.language_server import create_server  # pygls loads here only
    server = create_server(version, debounce)
    channel_in, channel_out = sys.stdin.buffer, sys.stdout.buffer
    # Standard output carries the protocol alone: anything else printed goes to standard error.
    sys.stdout = sys.stderr
    try:
        server.start_io(channel_in, channel_out)
    finally:
        server.worker.shutdown(wait=True)  # a lint under way finishes its cache writes
    return 0 if server.shut_down else 1
