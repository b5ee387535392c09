"""The one error type of the command: its text goes to standard error, the exit status is 2."""


class CliError(Exception):
    """A reason the command cannot give an answer (bad input, unreadable file, module error)."""
