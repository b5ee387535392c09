"""The `rilo-native` command: a small front end over the `_rilo_native` module.

It reads a plain project folder (or a request made by a real front end), hands one
request to the module and prints its faults. Every rule lives in the module; this
package only gathers files and formats answers.
"""
